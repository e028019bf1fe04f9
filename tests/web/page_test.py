"""The converter's web page in a real browser: files chosen and dropped, each
output byte for byte what brassfinch-convert writes for the same file and
settings, the preview as written, Play's sound, no request once the page has
loaded, the page again without its server, and bad input.

Run: page_test.py WEB_FOLDER BRASSFINCH_CONVERT [unittest options]"""

import glob
import math
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CORPUS = os.environ.get("BRASSFINCH_CORPUS_DIR",
                        os.path.join(ROOT, "..", "shared", "corpus"))
WEB = None
CONVERT = None
CHOICES = {"auto": 0, "group": 1, "3210": 2, "startup": 3}


def results_count(page):
    return page.evaluate("window.brassfinchPage.results.length")


def page_results(page, first=0):
    """The page's results from `first` on: line, outcome, output's name and
    the output's bytes."""
    return page.evaluate("""(() => window.brassfinchPage.results.slice(%d).map(r => ({
        line: r.line, outcome: r.outcome, name: r.outputName,
        bytes: r.bytes ? Array.from(r.bytes) : null})))()""" % first)


RENDERINGS = {"threshold": 0, "floyd": 1, "atkinson": 2, "ordered": 3}
PLACEMENTS = {"stretch": 0, "fit": 1, "fill": 2}


def set_settings(page, choice, stretch, render="threshold", invert=False,
                 place="stretch"):
    page.evaluate("""(() => {
        document.querySelector('input[name=choice][value="%d"]').checked = true;
        document.getElementById('stretch').checked = %s;
        document.getElementById('render').value = '%d';
        document.getElementById('invert').checked = %s;
        document.getElementById('placement').value = '%d'; })()""" %
                  (CHOICES[choice], "true" if stretch else "false", RENDERINGS[render],
                   "true" if invert else "false", PLACEMENTS[place]))


def command_options(render, invert, place):
    """brassfinch-convert's options for the page's picture settings."""
    return ((["--render", render] if render != "threshold" else []) +
            (["--invert"] if invert else []) +
            (["--place", place] if place != "stretch" else []))


def open_page(page, server):
    page.navigate(server.url)
    page.wait_for("document.body && document.body.dataset.ready === 'true'", 30)


def convert_through_input(page, paths, timeout=120):
    first = results_count(page)
    page.set_files("#choose", paths)
    page.wait_for("window.brassfinchPage.results.length >= %d" % (first + len(paths)),
                  timeout)
    return page_results(page, first)


def run_convert(folder, names, choice, stretch, *extra):
    """brassfinch-convert on `names` in `folder`: its line for each name."""
    command = [CONVERT, "-f", choice] + (["-s"] if stretch else []) + list(extra)
    done = subprocess.run(command + ["--"] + names, cwd=folder, capture_output=True,
                          text=True, timeout=600)
    lines = done.stdout.splitlines()
    if len(lines) != len(names):
        raise AssertionError("brassfinch-convert printed %d lines for %d files:\n%s%s"
                             % (len(lines), len(names), done.stdout, done.stderr))
    return dict(zip(names, lines))


def png_kind(path):
    """For a PNG file: its bit depth and whether it holds partial
    transparency (an alpha channel or a transparency chunk); None for any
    other file."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or len(data) < 33:
        return None
    return data[24], data[25] in (4, 6) or b"tRNS" in data


def browser_tolerance(path):
    """Why the browser's decoding of a picture may differ from the system
    decoder's, or None, and the share of pixels that may differ: it decodes
    to 8 bits a channel, it keeps the colours of partly transparent pixels
    premultiplied by their alpha, and its JPEG decoder rounds its transforms
    its own way. Error diffusion carries each pixel's small difference on to
    its neighbours and moves its dots: there the share of on pixels is
    compared, not where they are (see within_tolerance)."""
    if path.lower().endswith(".jpg"):
        return "JPEG", 0.05
    kind = png_kind(path)
    if not kind:
        return None
    depth, translucent = kind
    if depth == 16:
        return "16 bits a channel", 0.02
    if translucent:
        return "partly transparent", 0.02
    return None


def within_tolerance(a, b, share, render):
    """Whether two native logo files of one size are alike within `share`
    of their pixels: pixel for pixel, or, for error diffusion, in how many
    of their pixels are on."""
    if len(a) != len(b):
        return False
    pixels = 8 * (len(a) - 10)
    if render in ("floyd", "atkinson"):
        on = lambda logo: sum(bin(x).count("1") for x in logo[10:])
        return abs(on(a) - on(b)) <= max(2, int(pixels * share))
    return logo_pixels_differing(a, b) <= max(2, int(pixels * share))


def logo_pixels_differing(a, b):
    """How many pixels of two native logo files of one size differ."""
    return sum(bin(x ^ y).count("1") for x, y in zip(a[10:], b[10:]))


def make_gifs(folder):
    """GIF pictures of the kinds a page meets: palettes, transparency,
    interlacing, an animation (its first frame counts)."""
    made = []
    picture = Image.new("P", (100, 60))
    picture.putpalette([0, 0, 0, 255, 255, 255, 200, 30, 30, 30, 30, 200] * 64)
    for y in range(60):
        for x in range(100):
            picture.putpixel((x, y), (x // 10 + y // 10) % 4)
    for name, options in (("palette.gif", {}),
                          ("clear.gif", {"transparency": 2}),
                          ("interlaced.gif", {"interlace": True})):
        path = os.path.join(folder, name)
        picture.save(path, **options)
        made.append(path)
    second = picture.copy()
    second.paste(1, (0, 0, 100, 60))
    path = os.path.join(folder, "animated.gif")
    picture.save(path, save_all=True, append_images=[second], duration=100, loop=0)
    made.append(path)
    return made


def make_jpegs(folder):
    """JPEG pictures as cameras and editors save them: baseline, progressive,
    grey, and a phone's photo stored on its side with the orientation that
    turns it upright."""
    photo = Image.effect_mandelbrot((320, 240), (-2.2, -1.2, 1.0, 1.2), 60).convert("RGB")
    photo.save(os.path.join(folder, "photo.jpg"), quality=90)
    photo.save(os.path.join(folder, "progressive.jpg"), quality=85, progressive=True)
    photo.convert("L").save(os.path.join(folder, "grey.jpg"), quality=90)
    upright = Image.new("RGB", (96, 64), "white")
    for y in range(64):
        for x in range(96):
            if x < 12 or (y < 10 and x < 70):
                upright.putpixel((x, y), (0, 0, 0))
    exif = Image.Exif()
    exif[0x0112] = 6  # to be turned 90 degrees clockwise to stand upright
    upright.transpose(Image.Transpose.ROTATE_90).save(
        os.path.join(folder, "sideways.jpg"), quality=95, exif=exif)


def make_asymmetric_png(path):
    """A 72 x 14 picture that shows which way up and round it is."""
    picture = Image.new("RGB", (72, 14), "white")
    for y in range(14):
        picture.putpixel((0, y), (0, 0, 0))
    for x in range(40):
        picture.putpixel((x, 0), (0, 0, 0))
    for x in range(60, 66):
        for y in range(8, 12):
            picture.putpixel((x, y), (0, 0, 0))
    picture.save(path)


def write_bitmap_header(path, width, height, size):
    """A sparse 8-bit grey bitmap of `width` x `height`: a header, a palette
    and `size` bytes in all, the rows all zero (black)."""
    row = (width + 3) // 4 * 4
    offset = 14 + 40 + 1024
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", offset + row * height, 0, 0, offset))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0,
                              row * height, 2835, 2835, 256, 0))
        out.write(bytes(b for i in range(256) for b in (i, i, i, 0)))
        out.truncate(size)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="brassfinch-web-")
        cls.sources = os.path.join(cls.work, "sources")
        os.mkdir(cls.sources)
        cls.stack = browser.contextlib.ExitStack()
        cls.server = cls.stack.enter_context(browser.static_server(WEB))
        cls.page = cls.stack.enter_context(browser.chromium())
        open_page(cls.page, cls.server)

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def source_set(self):
        """Every BMP, PNG and GIF of the corpora and fixtures, and a tune."""
        folder = os.path.join(self.work, "set")
        if os.path.isdir(folder):
            return folder, sorted(os.listdir(folder))
        os.mkdir(folder)
        paths = []
        for pattern in ("bmpsuite/g/*.bmp", "bmpsuite/q/*.bmp", "bmpsuite/b/*.bmp",
                        "pngsuite/*.png"):
            paths += sorted(glob.glob(os.path.join(CORPUS, pattern)))
        seen = set()
        for path in paths:
            # One file to a name stem, so that no two outputs meet.
            stem = os.path.splitext(os.path.basename(path))[0].lower()
            if stem not in seen:
                seen.add(stem)
                shutil.copy(path, folder)
        make_gifs(folder)
        make_jpegs(folder)
        make_asymmetric_png(os.path.join(folder, "asymmetric.png"))
        with open(os.path.join(folder, "tune.txt"), "w") as out:
            out.write("Tune:d=4,o=5,b=112:8c,8e,g,2c6,p,a")
        return folder, sorted(os.listdir(folder))

    def test_every_output_is_what_the_command_line_writes(self):
        folder, names = self.source_set()
        self.assertGreater(len(names), 100, "the picture corpora are missing")
        for choice, stretch, render, invert, place in (
                ("auto", False, "threshold", False, "stretch"),
                ("startup", True, "threshold", False, "stretch"),
                ("group", True, "threshold", False, "stretch"),
                ("startup", True, "floyd", False, "fit"),
                ("3210", True, "ordered", True, "fill")):
            with self.subTest(choice=choice, stretch=stretch, render=render,
                              invert=invert, place=place):
                expected = os.path.join(self.work, "cli-%s-%d-%s-%d-%s" % (
                    choice, stretch, render, invert, place))
                shutil.copytree(folder, expected)
                lines = run_convert(expected, names, choice, stretch,
                                    *command_options(render, invert, place))
                set_settings(self.page, choice, stretch, render, invert, place)
                results = convert_through_input(
                    self.page, [os.path.join(folder, n) for n in names])
                differ = []
                tolerated = []
                for name, result in zip(names, results):
                    wanted = None
                    if result["name"]:
                        out = os.path.join(expected, result["name"])
                        if os.path.exists(out) and result["name"] not in names:
                            with open(out, "rb") as written:
                                wanted = list(written.read())
                    same_line = result["line"] == lines[name]
                    if same_line and result["bytes"] == wanted:
                        continue
                    why = browser_tolerance(os.path.join(folder, name))
                    if (same_line and why and wanted and result["bytes"] and
                            within_tolerance(wanted, result["bytes"], why[1], render)):
                        tolerated.append((name, why[0]))
                        continue
                    share = (logo_pixels_differing(wanted, result["bytes"]) / (8.0 * len(wanted))
                             if wanted and result["bytes"] and len(wanted) == len(result["bytes"])
                             else 1.0)
                    differ.append("%s (%.1f %% of the pixels)\n  page: %s\n  cli:  %s" %
                                  (name, 100 * share, result["line"], lines[name]))
                self.assertEqual([], differ, "\n".join(differ))
                if tolerated:
                    print("\n%s%s %s%s %s: %d of %d outputs within the browser's "
                          "tolerance: %s" % (
                              choice, " stretched" if stretch else "", render,
                              " inverted" if invert else "", place, len(tolerated),
                              len(names), ", ".join("%s (%s)" % t for t in tolerated)))

    def test_drop_and_preview(self):
        folder, _ = self.source_set()
        set_settings(self.page, "auto", False)
        first = results_count(self.page)
        path = os.path.join(folder, "asymmetric.png")
        # A drag of a file from the desktop, carried to the middle of the page.
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.page.send("Input.dispatchDragEvent", type=kind, x=300, y=300, data=data)
        self.page.wait_for("window.brassfinchPage.results.length > %d" % first, 30)
        result = page_results(self.page, first)[0]
        self.assertEqual("asymmetric.png: asymmetric.vkt written, network logo 72 × 14",
                         result["line"])
        box = self.page.evaluate("""(() => { const c = document.getElementById('preview');
            c.scrollIntoView(); const r = c.getBoundingClientRect();
            return {x: r.x + c.clientLeft + window.scrollX,
            y: r.y + c.clientTop + window.scrollY, width: c.width,
            height: c.height, zoom: Number(c.dataset.zoom)}; })()""")
        self.assertEqual(3, box["zoom"])
        shot = Image.open(io.BytesIO(self.page.screenshot(
            {"x": box["x"], "y": box["y"], "width": box["width"],
             "height": box["height"]}))).convert("RGB")
        shot.save(os.path.join(ARTIFACTS, "web-preview.png"))
        vkt = bytes(result["bytes"])
        # The native header: "VKT ", version, kind, info, width, height, depth.
        width, height = vkt[7], vkt[8]
        self.assertEqual((72, 14), (width, height))
        self.assertEqual((72 * 3, 14 * 3), shot.size)
        wrong = 0
        for y in range(height):
            for x in range(width):
                on = self.logo_pixel(vkt, x, y)
                colour = shot.getpixel((3 * x + 1, 3 * y + 1))
                if colour != ((0, 0, 0) if on else (0x66, 0xCC, 0x66)):
                    wrong += 1
        self.assertEqual(0, wrong, "pixels of the preview unlike the logo written")

    def test_convert_again_with_another_rendering(self):
        folder, _ = self.source_set()
        set_settings(self.page, "startup", True)
        first = convert_through_input(self.page, [os.path.join(folder, "photo.jpg")])[0]
        self.assertEqual("photo.jpg: photo.vkt written, startup graphic 84 × 48",
                         first["line"])
        set_settings(self.page, "startup", True, "floyd", False, "fit")
        count = results_count(self.page)
        self.page.evaluate("document.getElementById('again').click()")
        self.page.wait_for("window.brassfinchPage.results.length > %d && "
                           "window.brassfinchPage.pending === 0" % count, 30)
        again = page_results(self.page, count)[0]
        self.assertEqual("photo.jpg: photo.vkt written, startup graphic 84 × 48, "
                         "Floyd-Steinberg, fit", again["line"])
        self.assertNotEqual(first["bytes"], again["bytes"])
        preview = self.page.evaluate("""(() => { const c = document.getElementById('preview');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let on = 0; for (let i = 0; i < d.length; i += 4) on += d[i] === 0 ? 1 : 0;
            return {on, zoom: Number(c.dataset.zoom)}; })()""")
        vkt = bytes(again["bytes"])
        on = sum(self.logo_pixel(vkt, x, y) for y in range(vkt[8]) for x in range(vkt[7]))
        self.assertGreater(on, 0)
        self.assertEqual(on * preview["zoom"] ** 2, preview["on"],
                         "the preview does not show the logo written again")

    def test_files_of_one_name_in_one_drop_get_an_output_each(self):
        folder, _ = self.source_set()
        twins = []
        for side in ("left", "right"):
            os.makedirs(os.path.join(self.work, side), exist_ok=True)
            twins.append(os.path.join(self.work, side, "twin.png"))
            shutil.copy(os.path.join(folder, "asymmetric.png"), twins[-1])
        set_settings(self.page, "auto", False)
        results = convert_through_input(self.page, twins)
        self.assertEqual(["twin.vkt", "twin (2).vkt"], [r["name"] for r in results])
        self.assertEqual("twin.png: twin.vkt written, network logo 72 × 14",
                         results[0]["line"])
        self.assertEqual("twin.png: twin (2).vkt written (twin.vkt is an earlier "
                         "file's output), network logo 72 × 14", results[1]["line"])
        self.assertEqual(results[0]["bytes"], results[1]["bytes"])
        # A new drop starts with no output taken.
        again = convert_through_input(self.page, twins[1:])
        self.assertEqual("twin.png: twin.vkt written, network logo 72 × 14",
                         again[0]["line"])

    @staticmethod
    def logo_pixel(vkt, x, y):
        """A pixel of a native logo file: rows after its 10-byte header,
        packed as whole bytes of the logo's width (the header's byte 7)."""
        width = vkt[7]
        row = (width + 7) // 8
        return (vkt[10 + y * row + x // 8] >> (7 - x % 8)) & 1

    def test_play_sounds_at_the_notes_pitch(self):
        folder = os.path.join(self.work, "play")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "la.txt"), "w") as out:
            out.write("La:d=1,o=5,b=63:a")
        subprocess.run([CONVERT, "--wav", "la.txt"], cwd=folder, check=True,
                       capture_output=True, timeout=60)
        with wave.open(os.path.join(folder, "la.wav")) as rendering:
            rate = rendering.getframerate()
            samples = struct.unpack("<%dh" % rendering.getnframes(),
                                    rendering.readframes(rendering.getnframes()))
        # Cycles in the first second of the tune, as the converter renders it.
        expected = rising_crossings(samples[:rate])
        convert_through_input(self.page, [os.path.join(folder, "la.txt")])
        box = self.page.evaluate("""(() => { const b = document.getElementById('play');
            b.scrollIntoView(); const r = b.getBoundingClientRect();
            return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()""")
        self.page.click(box["x"], box["y"])
        self.page.wait_for("document.getElementById('player').textContent === 'playing'", 20)
        heard = self.page.evaluate("""(async () => {
            const audio = window.brassfinchPage.audio;
            const data = new Float32Array(audio.analyser.fftSize);
            let loudest = 0;
            for (let i = 0; i < 20 && loudest === 0; ++i) {
              await new Promise(r => setTimeout(r, 50));
              audio.analyser.getFloatTimeDomainData(data);
              loudest = Math.max(...data.map(Math.abs));
            }
            const buffer = audio.buffer;
            const samples = Array.from(buffer.getChannelData(0).slice(0, buffer.sampleRate));
            return {loudest, rate: buffer.sampleRate, samples};
          })()""")
        self.assertGreater(heard["loudest"], 0.01, "nothing reached the analyser")
        # The first second of what Web Audio plays, at its own sample rate.
        frequency = rising_crossings(heard["samples"])
        self.assertAlmostEqual(expected, frequency, delta=expected * 0.01)
        # An A, in whatever octave: a whole number of octaves from 440 Hz.
        octaves = math.log2(frequency / 440)
        self.assertAlmostEqual(round(octaves), octaves, delta=0.01)

    def test_no_request_after_load_and_again_without_server(self):
        folder, names = self.source_set()
        with browser.static_server(WEB) as server, browser.chromium() as page:
            open_page(page, server)
            page.wait_for("navigator.serviceWorker.controller !== null || "
                          "navigator.serviceWorker.ready.then(() => true)", 30)
            loaded = list(server.requests)
            page_requests = len(page.requests())
            convert_through_input(page, [os.path.join(folder, n) for n in names[:40]])
            page.evaluate("document.getElementById('download-all').click()")
            page.pump(0.5)
            self.assertEqual(loaded, server.requests, "requests to the page's server")
            later = [u for u in page.requests()[page_requests:]
                     if not u.startswith(("blob:", "data:"))]
            self.assertEqual([], later, "requests after the page had loaded")
            server.shutdown()
            server.server_close()
            page.navigate(server.url)
            page.wait_for("document.body && document.body.dataset.ready === 'true'", 30)
            results = convert_through_input(page, [os.path.join(folder, "asymmetric.png")])
            self.assertEqual("asymmetric.png: asymmetric.vkt written, network logo 72 × 14",
                             results[0]["line"])

    def test_bad_input_keeps_the_page_answering(self):
        folder = os.path.join(self.work, "bad")
        os.makedirs(folder, exist_ok=True)
        huge = os.path.join(folder, "huge.bmp")
        write_bitmap_header(huge, 65535, 65535, 65536 * 65535 + 1078)
        large = os.path.join(folder, "large.bmp")
        write_bitmap_header(large, 20000, 20000, 20000 * 20000 + 1078)
        with open(os.path.join(folder, "two-gigabytes.png"), "wb") as out:
            out.truncate(2 << 30)
        with open(os.path.join(CORPUS, "pngsuite", "basn2c08.png"), "rb") as source:
            good = source.read()
        with open(os.path.join(folder, "cut.png"), "wb") as out:
            out.write(good[: len(good) // 2])
        os.mkdir(os.path.join(folder, "folder.d"))
        set_settings(self.page, "startup", True)
        first = results_count(self.page)
        self.page.set_files("#choose", [large, huge, os.path.join(folder, "two-gigabytes.png"),
                                        os.path.join(folder, "cut.png")])
        slowest = 0
        while results_count(self.page) < first + 4:
            start = time.monotonic()
            self.page.evaluate("1 + 1")
            slowest = max(slowest, time.monotonic() - start)
            time.sleep(0.05)
        self.assertLess(slowest, 0.25, "the page stopped answering")
        lines = [r["line"] for r in page_results(self.page, first)]
        self.assertEqual("large.bmp: large.vkt written, startup graphic 84 × 48", lines[0])
        self.assertIn("huge.bmp: huge.vkt written, startup graphic 84 × 48", lines[1])
        self.assertIn("two-gigabytes.png: not converted", lines[2])
        self.assertIn("cut.png: not converted", lines[3])
        first = results_count(self.page)
        data = {"items": [], "files": [os.path.join(folder, "folder.d")],
                "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.page.send("Input.dispatchDragEvent", type=kind, x=300, y=300, data=data)
        self.page.wait_for("window.brassfinchPage.results.length > %d" % first, 30)
        self.assertEqual("folder.d: ignored, a folder, not searched",
                         page_results(self.page, first)[0]["line"])


class LayoutTest(unittest.TestCase):
    """The page on a phone's narrow screen, at 200 % zoom, and by keyboard."""

    def test_narrow_and_zoomed_screens_need_no_sideways_scrolling(self):
        with browser.static_server(WEB) as server, browser.chromium() as page:
            for width, scale, name in ((360, 1, "web-360px.png"), (512, 2, "web-200-percent.png")):
                with self.subTest(width=width, scale=scale):
                    page.send("Emulation.setDeviceMetricsOverride", width=width, height=740,
                              deviceScaleFactor=scale, mobile=width < 400)
                    open_page(page, server)
                    convert_through_input(page, [os.path.join(CORPUS, "pngsuite", "basn2c08.png")])
                    self.assertLessEqual(page.evaluate("document.documentElement.scrollWidth"),
                                         width)
                    with open(os.path.join(ARTIFACTS, name), "wb") as out:
                        out.write(page.screenshot())

    def test_tab_reaches_every_control(self):
        with browser.static_server(WEB) as server, browser.chromium() as page:
            open_page(page, server)
            convert_through_input(page, [os.path.join(CORPUS, "pngsuite", "basn2c08.png")])
            reached = []
            for _ in range(12):
                for kind in ("keyDown", "keyUp"):
                    page.send("Input.dispatchKeyEvent", type=kind, key="Tab", code="Tab",
                              windowsVirtualKeyCode=9)
                reached.append(page.evaluate(
                    "document.activeElement.id || document.activeElement.name || "
                    "document.activeElement.className"))
            for control in ("choose", "choice", "stretch", "download-all", "line"):
                self.assertIn(control, reached)


def rising_crossings(samples):
    """How often a signal goes from below zero to zero or above."""
    return sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)


if __name__ == "__main__":
    WEB, CONVERT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    ARTIFACTS = os.environ.get("BRASSFINCH_ARTIFACTS", os.path.join(ROOT, "build", "artifacts"))
    os.makedirs(ARTIFACTS, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
