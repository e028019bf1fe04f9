#!/usr/bin/env python3
"""Times brassfinch-convert beside the thumbnailers people use, on the same
pictures in the same run: vipsthumbnail (libvips-tools), Pillow and
ImageMagick's convert, each one that is installed. Every command is a whole
process, started in turns (ours, then each peer, then ours again ...), and
each figure is the median of the runs' wall times.

    python3 bench/peers.py build/brassfinch-convert [--runs 5] [--large]
                           [--pictures FOLDER]

The pictures are written into a temporary folder first, with Pillow and
numpy (the interlaced PNG through ImageMagick when it is there): 4000 x 3000
of every kind, or with --large 20000 x 20000 ones instead (RGB, RGBA,
16-bit grey, palette and Adam7-interlaced PNGs, a GIF, and 24-bit and 8-bit
bitmaps; some 5 GB of memory to write them, a few GB of disk). Every command
stretches the whole picture to 84 x 48: ours with -s, the peers with a box
or area filter to exactly that size. Pillow's guard against large pictures
is turned off, and ImageMagick (and vipsthumbnail, which reads bitmaps
through it) is given a resource policy of the run's own
(MAGICK_CONFIGURE_PATH names a folder holding it) that allows pictures of
that size in memory. Reading each file once with dd, 1 MB at a time on one
thread, is timed in the same turns: the floor no converter of that file can
beat.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

# A resource policy under which ImageMagick holds a 20000 x 20000 picture in
# memory (its system policy refuses pictures over 16,000 pixels wide or of
# over 128 million pixels); read first through MAGICK_CONFIGURE_PATH.
MAGICK_POLICY = """<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="32GiB"/>
</policymap>
"""


def photo_like(width, height, seed=1):
    """Gradients, stripes and noise: compresses like a photograph."""
    rng = np.random.default_rng(seed)
    pixels = np.empty((height, width, 3), np.uint8)
    # Built in bands of rows so that the 20000 x 20000 one fits in memory.
    for top in range(0, height, 1000):
        h = min(1000, height - top)
        yy, xx = np.mgrid[top:top + h, 0:width]
        noise = rng.integers(0, 24, size=(h, width), dtype=np.uint8)
        band = pixels[top:top + h]
        band[..., 0] = ((xx * 255) // width).astype(np.uint8) + noise
        band[..., 1] = ((yy * 255) // height).astype(np.uint8)
        band[..., 2] = (((xx + yy) // 13) % 256).astype(np.uint8) ^ noise
    return pixels


def with_alpha(rgb):
    """The picture with a chequer of alpha 100 and 255, 50 pixels a square."""
    height, width = rgb.shape[:2]
    rgba = np.empty((height, width, 4), np.uint8)
    rgba[..., :3] = rgb
    yy, xx = np.ogrid[0:height, 0:width]
    rgba[..., 3] = (xx // 50 + yy // 50) % 2 * 155 + 100
    return rgba


def grey16(rgb):
    """16-bit grey: the green widened, the red's low bits below it."""
    return (rgb[..., 1].astype(np.uint16) * 257 + rgb[..., 0] % 16).astype(
        np.uint16)


def colour_cube(rgb):
    """A palette picture of 256 colours (3 bits of red and green, 2 of blue)
    made without quantizing, which would take minutes at 20000 x 20000."""
    indices = (rgb[..., 0] & 0xE0) | ((rgb[..., 1] >> 3) & 0x1C) | (
        rgb[..., 2] >> 6)
    image = Image.fromarray(indices, "P")
    palette = []
    for index in range(256):
        palette += [(index >> 5) * 255 // 7, (index >> 2 & 7) * 255 // 7,
                    (index & 3) * 255 // 3]
    image.putpalette(palette)
    return image


def write_pictures(folder, large, convert, magick_env):
    files = {}

    def keep(name, save):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            files[name] = path
            return
        save(path)
        files[name] = path
        print("wrote %s (%.1f MB)" % (name, os.path.getsize(path) / 1e6),
              file=sys.stderr, flush=True)

    def interlaced(source):
        return lambda path: subprocess.run(
            [convert, source, "-interlace", "PNG", "PNG24:" + path],
            check=True, env=magick_env)

    if large:
        rgb = photo_like(20000, 20000)
        image = Image.fromarray(rgb, "RGB")
        keep("rgb-20000.png", image.save)
        keep("rgb24-20000.bmp", image.save)
        del image
        keep("rgba-20000.png",
             lambda path: Image.fromarray(with_alpha(rgb), "RGBA").save(path))
        keep("grey16-20000.png",
             lambda path: Image.fromarray(grey16(rgb)).save(path))
        keep("grey8-20000.bmp", lambda path: Image.fromarray(
            np.ascontiguousarray(rgb[..., 1]), "L").save(path))
        palette = colour_cube(rgb)
        del rgb
        keep("palette-20000.png", palette.save)
        keep("picture-20000.gif", palette.save)
        del palette
        if convert:
            keep("adam7-20000.png", interlaced(files["rgb-20000.png"]))
        return files

    rgb = photo_like(4000, 3000)
    image = Image.fromarray(rgb, "RGB")
    keep("rgb.png", image.save)
    rgba = Image.fromarray(with_alpha(rgb), "RGBA")
    keep("rgba.png", rgba.save)
    keep("grey16.png", Image.fromarray(grey16(rgb)).save)
    palette = image.quantize(256)
    keep("palette.png", palette.save)
    if convert:
        keep("adam7.png", interlaced(files["rgb.png"]))
    keep("picture.gif", lambda path: palette.save(path, interlace=False))
    keep("interlaced.gif", lambda path: palette.save(path, interlace=True))
    keep("photo.jpg", lambda path: image.save(path, quality=90))
    keep("rgb24.bmp", image.save)
    keep("rgba32.bmp", rgba.save)
    keep("palette8.bmp", palette.save)
    keep("mono1.bmp", image.convert("1").save)
    return files


# Not a peer: reading the file once, on one thread, 1 MB at a time.
ONE_READ = "one read (dd)"


def commands(ours, out, python, magick_env):
    """Each program's command for one picture, as a function of its path,
    and the environment it runs in (None: this one's)."""
    found = {
        "brassfinch-convert": (
            lambda path: [ours, "-q", "-s", "-o", out, path], None),
        ONE_READ: (lambda path: ["dd", "if=" + path, "of=/dev/null",
                                 "bs=1M", "status=none"], None),
    }
    vips = shutil.which("vipsthumbnail")
    if vips:
        # It reads bitmaps through ImageMagick's library, under its policy.
        found["vipsthumbnail"] = (lambda path: [
            vips, path, "-s", "84x48!", "-o", os.path.join(out, "vips.png")],
            magick_env)
    # Pillow refuses pictures of over 179 million pixels unless told not to.
    pillow = ("import sys\nfrom PIL import Image\n"
              "Image.MAX_IMAGE_PIXELS = None\n"
              "im = Image.open(sys.argv[1])\n"
              "im.draft('RGB', (84, 48))\n"
              "im.convert('RGB').resize((84, 48), Image.BOX)"
              ".save(sys.argv[2])\n")
    found["Pillow"] = (lambda path: [python, "-c", pillow, path,
                                     os.path.join(out, "pillow.png")], None)
    convert = shutil.which("convert")
    if convert:
        found["ImageMagick"] = (lambda path: [
            convert, path, "-resize", "84x48!",
            os.path.join(out, "magick.png")], magick_env)
    return found


def run_once(command, env):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, check=False, env=env)
    return time.perf_counter() - start, done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the brassfinch-convert to time")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--large", action="store_true",
                        help="20000 x 20000 pictures instead (slow to write)")
    parser.add_argument("--pictures", metavar="FOLDER",
                        help="write the pictures there and keep them; those "
                        "already there are used as they are")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="brassfinch-peers-") as folder:
        out = os.path.join(folder, "out")
        os.mkdir(out)
        policy = os.path.join(folder, "magick")
        os.mkdir(policy)
        if args.pictures:
            os.makedirs(args.pictures, exist_ok=True)
        with open(os.path.join(policy, "policy.xml"), "w") as f:
            f.write(MAGICK_POLICY)
        magick_env = dict(os.environ, MAGICK_CONFIGURE_PATH=policy)
        files = write_pictures(args.pictures or folder, args.large,
                               shutil.which("convert"), magick_env)
        programs = commands(os.path.abspath(args.program), out,
                            sys.executable, magick_env)
        names = list(programs)
        print("load average %.1f %.1f %.1f" % os.getloadavg())
        print("| Picture (stretched to 84 x 48) | " +
              " | ".join(names) + " | ours / fastest peer | ours / one read |")
        print("|---" * (len(names) + 3) + "|")
        # One warm-up round, then the runs, in turns; the large pictures'
        # warm-up is the one read alone (it brings the file into the cache).
        warm_up = [ONE_READ] if args.large else names
        for picture, path in files.items():
            times = {name: [] for name in names}
            failed = set()
            for round_ in range(args.runs + 1):
                for name in names if round_ else warm_up:
                    command, env = programs[name]
                    seconds, status = run_once(command(path), env)
                    if status != 0:
                        failed.add(name)
                    if round_:
                        times[name].append(seconds)
            cells, peers = [], []
            for name in names:
                if name in failed:
                    cells.append("fails")
                    continue
                median = statistics.median(times[name])
                cells.append(f"{median * 1000:.0f} ms")
                if name not in ("brassfinch-convert", ONE_READ):
                    peers.append(median)
            ours = None if "brassfinch-convert" in failed else statistics.median(
                times["brassfinch-convert"])
            ratio = f"{ours / min(peers):.2f}" if ours and peers else "-"
            read = statistics.median(times[ONE_READ])
            to_read = f"{ours / read:.2f}" if ours else "-"
            print(f"| {picture} ({os.path.getsize(path) / 1e6:.1f} MB) | " +
                  " | ".join(cells) + f" | {ratio} | {to_read} |", flush=True)
        print("load average %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
