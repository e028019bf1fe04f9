#!/usr/bin/env python3
"""Times brassfinch-convert beside the thumbnailers people use, on the same
pictures in the same run: vipsthumbnail (libvips-tools), Pillow and
ImageMagick's convert, each one that is installed. Every command is a whole
process, started in turns (ours, then each peer, then ours again ...), and
each figure is the median of the runs' wall times.

    python3 bench/peers.py build/brassfinch-convert [--runs 5] [--large]

The pictures (4000 x 3000 of every kind; with --large also 20000 x 20000
RGB as a PNG and a 24-bit bitmap, and its green as an 8-bit one) are written into a temporary
folder first, with Pillow and numpy; the interlaced PNG through ImageMagick
when it is there. Every command stretches the whole picture to 84 x 48:
ours with -s, the peers with a box or area filter to exactly that size.
Reading each file once with dd, 1 MB at a time on one thread, is timed in
the same turns: the floor no converter of that file can beat.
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


def photo_like(width, height, seed=1):
    """Gradients, stripes and noise: compresses like a photograph."""
    rng = np.random.default_rng(seed)
    rows = []
    # Built in bands of rows so that the 20000 x 20000 one fits in memory.
    for top in range(0, height, 1000):
        h = min(1000, height - top)
        yy, xx = np.mgrid[top:top + h, 0:width]
        noise = rng.integers(0, 24, size=(h, width), dtype=np.uint8)
        red = ((xx * 255) // width).astype(np.uint8) + noise
        green = ((yy * 255) // height).astype(np.uint8)
        blue = (((xx + yy) // 13) % 256).astype(np.uint8) ^ noise
        rows.append(np.stack([red, green, blue], 2))
    return np.concatenate(rows, 0)


def write_pictures(folder, large, convert):
    rgb = photo_like(4000, 3000)
    files = {}

    def keep(name, save):
        path = os.path.join(folder, name)
        save(path)
        files[name] = path

    image = Image.fromarray(rgb, "RGB")
    keep("rgb.png", image.save)
    yy, xx = np.mgrid[0:3000, 0:4000]
    alpha = ((xx // 50 + yy // 50) % 2 * 155 + 100).astype(np.uint8)
    keep("rgba.png",
         Image.fromarray(np.concatenate([rgb, alpha[..., None]], 2),
                         "RGBA").save)
    grey = (rgb[..., 1].astype(np.int32) * 257 + rgb[..., 0] % 16)
    keep("grey16.png", Image.fromarray(grey, "I").convert("I;16").save)
    palette = image.quantize(256)
    keep("palette.png", palette.save)
    if convert:
        keep("adam7.png",
             lambda path: subprocess.run(
                 [convert, files["rgb.png"], "-interlace", "PNG",
                  "PNG24:" + path], check=True))
    keep("picture.gif", lambda path: palette.save(path, interlace=False))
    keep("interlaced.gif", lambda path: palette.save(path, interlace=True))
    keep("photo.jpg", lambda path: image.save(path, quality=90))
    keep("rgb24.bmp", image.save)
    keep("rgba32.bmp",
         Image.fromarray(np.concatenate([rgb, alpha[..., None]], 2),
                         "RGBA").save)
    keep("palette8.bmp", palette.save)
    keep("mono1.bmp", image.convert("1").save)
    if large:
        pixels = photo_like(20000, 20000)
        big = Image.fromarray(pixels, "RGB")
        keep("rgb-20000.png", big.save)
        keep("rgb24-20000.bmp", big.save)
        keep("grey8-20000.bmp",
             Image.fromarray(np.ascontiguousarray(pixels[..., 1]), "L").save)
    return files


# Not a peer: reading the file once, on one thread, 1 MB at a time.
ONE_READ = "one read (dd)"


def commands(ours, out, python):
    """Each program's command for one picture, as a function of its path."""
    found = {
        "brassfinch-convert": lambda path: [ours, "-q", "-s", "-o", out, path],
        ONE_READ: lambda path: ["dd", "if=" + path, "of=/dev/null", "bs=1M",
                                "status=none"],
    }
    vips = shutil.which("vipsthumbnail")
    if vips:
        found["vipsthumbnail"] = lambda path: [
            vips, path, "-s", "84x48!", "-o", os.path.join(out, "vips.png")]
    # Pillow refuses pictures of over 179 million pixels unless told not to.
    pillow = ("import sys\nfrom PIL import Image\n"
              "Image.MAX_IMAGE_PIXELS = None\n"
              "im = Image.open(sys.argv[1])\n"
              "im.draft('RGB', (84, 48))\n"
              "im.convert('RGB').resize((84, 48), Image.BOX)"
              ".save(sys.argv[2])\n")
    found["Pillow"] = lambda path: [python, "-c", pillow, path,
                                    os.path.join(out, "pillow.png")]
    convert = shutil.which("convert")
    if convert:
        found["ImageMagick"] = lambda path: [
            convert, path, "-resize", "84x48!",
            os.path.join(out, "magick.png")]
    return found


def run_once(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start, done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the brassfinch-convert to time")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--large", action="store_true",
                        help="also a 20000 x 20000 RGB PNG (slow to write)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="brassfinch-peers-") as folder:
        out = os.path.join(folder, "out")
        os.mkdir(out)
        files = write_pictures(folder, args.large, shutil.which("convert"))
        programs = commands(os.path.abspath(args.program), out, sys.executable)
        names = list(programs)
        print("| Picture (stretched to 84 x 48) | " +
              " | ".join(names) + " | ours / fastest peer | ours / one read |")
        print("|---" * (len(names) + 3) + "|")
        for picture, path in files.items():
            times = {name: [] for name in names}
            failed = set()
            # One warm-up round, then the runs, in turns.
            for round_ in range(args.runs + 1):
                for name in names:
                    seconds, status = run_once(programs[name](path))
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


if __name__ == "__main__":
    main()
