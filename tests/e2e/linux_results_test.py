#!/usr/bin/python3
"""The Linux window's results area as a person sees it, read back from
screenshots: the preview of a dropped logo pixel for pixel, the lines of a
drop read by OCR, the progress line of a long conversion, and the window's
size at twice the screen density.

Usage:
  linux_results_test.py PROGRAM [unittest arguments]

PROGRAM is the built window program. Screenshots are kept in the artefact
folder:
  linux-results-logo.png     the preview after a 72 x 14 picture was dropped
  linux-results-lines.png    the list after a broken logo, a JPEG and a tune
  linux-results-progress.png the progress line during a long conversion
  linux-results-192dpi.png   the window with Xft.dpi at 192, the same
                             picture dropped
  linux-results-96dpi-1280x1024.png, linux-results-192dpi-1024x768.png
                             an 84 x 48 logo and a line longer than the
                             list, dropped just right of the instruction
Each X server, HOME and every file dropped are the test's own.
"""

import os
import subprocess
import tempfile
import time
import unittest

import harness
from harness.checks import check, read, step, temporaries, wait_for, write
from harness.drag import drag, drop
from harness.fixtures import (OTA_8X2, logo_pattern, long_bitmap,
                              one_bit_bitmap)
from harness.fltk_layout import (HEIGHT, LIST, PROGRESS, STATIC, STATIC_ROW,
                                 STRETCH_TO_FIT, WIDTH)
from harness.program import linux_window
from harness.screen import (check_frame_kept, check_lines_shown,
                            check_logo_shown, check_progress_seen,
                            picture_rows, read_lines, screenshot,
                            shows_logo_of, watch_lines)
from harness.window import (centre, click, press_key, wait_ended,
                            window_size, xdotool)
from harness.xserver import xvfb


class LinuxResultsTest(unittest.TestCase):
    def setUp(self):
        work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-results-"))
        self.work = work
        self.home = os.path.join(work, "home")
        self.files = os.path.join(work, "files")
        os.makedirs(self.home)
        os.makedirs(self.files)
        self.rows = logo_pattern()
        self.picture = os.path.join(self.files, "pattern.bmp")
        write(self.picture, one_bit_bitmap(self.rows))

    def tearDown(self):
        check(os.listdir(self.home) == [],
              "the program left files in HOME: %s" % os.listdir(self.home))

    def window(self):
        return linux_window(harness.ARGS.program, home=self.home,
                            env=dict(os.environ, LC_ALL="C.UTF-8"))

    def path(self, name):
        return os.path.join(self.files, name)

    def close(self, program, key="Escape"):
        press_key(program.window, key)
        wait_ended(program.process, key, 10)

    def drop_picture(self, program, shot):
        """Drops the 72 x 14 picture; its zoom in the preview."""
        drop(program.window, [self.picture])
        wait_for(lambda: os.path.exists(self.path("pattern.vkt")),
                 "pattern.vkt")
        return check_logo_shown(
            screenshot(program.window, shot, shows_logo_of(self.rows)),
            self.rows)

    def test_preview_lines_progress_and_a_chosen_line(self):
        self.enterContext(xvfb())
        step("a 72 x 14 picture dropped: the preview shows it")
        with self.window() as program:
            window = program.window
            check(window_size(window) == (WIDTH, HEIGHT),
                  "the window is %d x %d" % window_size(window))
            zoom = self.drop_picture(program,
                                     harness.artifact("linux-results-logo.png"))
            print("the logo at zoom %d" % zoom)

            step("a broken logo, a JPEG and a tune: their lines on screen")
            broken = b"VKT \x01\x00\x00\x48"
            write(self.path("broken.vkt"), broken)
            write(self.path("photo.jpg"), b"\xff\xd8\xff\xe0")
            write(self.path("melody.txt"), b"Melody:d=4,o=5,b=100:c,d,e,f,g")
            drop(window, [self.path(name) for name in
                          ("broken.vkt", "photo.jpg", "melody.txt")])
            wait_for(lambda: os.path.exists(self.path("melody.dat")),
                     "melody.dat")
            # The window shows a result within a tenth of a second of its
            # file.
            time.sleep(0.5)
            shot = harness.artifact("linux-results-lines.png")
            lines = read_lines(screenshot(window, shot), LIST)
            check_lines_shown(lines, [
                ("pattern", "written", "network", "logo"),
                ("broken", "not", "converted", "cut", "short", "kept"),
                ("photo", "not", "converted", "nothing", "written"),
                ("melody", "written", "5 notes", "bytes"),
            ])
            check(read(self.path("broken.vkt")) == broken,
                  "the broken logo was replaced")

            step("a picture that takes seconds: progress on screen, then "
                 "gone")
            big = self.path("big.bmp")
            long_bitmap(big)
            click(window, centre(STRETCH_TO_FIT), away=False)
            started = time.monotonic()
            drop(window, [big])
            output = self.path("big.vkt")
            seen = watch_lines(window, PROGRESS,
                               lambda: os.path.exists(output),
                               harness.artifact("linux-results-progress.png"),
                               self.work, since=started)
            wait_for(lambda: os.path.exists(output), "big.vkt", timeout=60)
            print("progress seen: %s" % seen[:3])
            check_progress_seen(seen)
            check(all(at >= 0.4 for at, _ in seen),
                  "progress shown before half a second: %s" % seen)
            check(temporaries(self.files) == [], "a temporary file is left")
            done = os.path.join(self.work, "done.png")
            wait_for(lambda: not read_lines(screenshot(window, done),
                                            PROGRESS),
                     "the progress line to go", timeout=5)
            click(window, centre(STRETCH_TO_FIT), away=False)

            step("the picture's line chosen again: its logo in the preview")
            # A blank logo is in the preview now, the large picture's; the
            # picture's line is the list's first.
            x, y, _, _ = LIST
            click(window, (x + 40, y + 8), away=False)
            shot = os.path.join(self.work, "chosen.png")
            check(check_logo_shown(screenshot(window, shot,
                                              shows_logo_of(self.rows)),
                                   self.rows) == zoom,
                  "the chosen logo is shown at another zoom")

            step("Enter, with the list holding the focus, presses nothing")
            press_key(window, "Return")
            time.sleep(0.5)
            check(program.process.poll() is None,
                  "Enter in the list closed the window")
            self.close(program)

    def test_xft_dpi_192_doubles_the_window_and_the_zoom(self):
        server = self.enterContext(xvfb())
        with self.window() as program:
            zoom = self.drop_picture(program,
                                     os.path.join(self.work, "96dpi.png"))
            self.close(program)
        os.remove(self.path("pattern.vkt"))
        subprocess.run(["xrdb", "-display", server.display, "-merge"],
                       input=b"Xft.dpi: 192\n", check=True)
        with self.window() as program:
            check(window_size(program.window) == (2 * WIDTH, 2 * HEIGHT),
                  "at 192 DPI the window is %d x %d" %
                  window_size(program.window))
            big_zoom = self.drop_picture(
                program, harness.artifact("linux-results-192dpi.png"))
            check(big_zoom == 2 * zoom,
                  "at 192 DPI the logo is shown at zoom %d, not %d" %
                  (big_zoom, 2 * zoom))
            self.close(program)

    def test_the_window_fits_clips_its_lines_and_keeps_its_instruction(self):
        # At 96 DPI, and at 192 DPI on a 1024 x 768 screen, where the
        # window at twice the size would not fit.
        for screen, dpi in (("1280x1024x24", 96), ("1024x768x24", 192)):
            with self.subTest(dpi=dpi):
                self.check_fits_clips_and_keeps(screen, dpi)

    def check_fits_clips_and_keeps(self, screen, dpi):
        with xvfb(screen=screen) as server:
            subprocess.run(["xrdb", "-display", server.display, "-merge"],
                           input=b"Xft.dpi: %d\n" % dpi, check=True)
            rows = picture_rows(84, 48)
            picture = self.path("big-logo.bmp")
            write(picture, one_bit_bitmap(rows))
            long_name = self.path("a-long-name-" * 12 + "end.otb")
            write(long_name, OTA_8X2)
            with self.window() as program:
                window = program.window
                values = dict(line.split("=", 1) for line in xdotool(
                    "getwindowgeometry", "--shell", window).stdout.split())
                x, y, width, height = (int(values[k]) for k in
                                       ("X", "Y", "WIDTH", "HEIGHT"))
                screen_width, screen_height = (
                    int(n) for n in screen.split("x")[:2])
                print("%d DPI: the window %d x %d at %d, %d" %
                      (dpi, width, height, x, y))
                check(x >= 0 and y >= 0 and x + width <= screen_width and
                      y + height <= screen_height,
                      "the window %d x %d at %d, %d is not all on the "
                      "screen" % (width, height, x, y))
                eighths = round(width * 8 / WIDTH)
                check(height == (HEIGHT * eighths + 4) // 8,
                      "the window is %d x %d, no scale of %d x %d" %
                      (width, height, WIDTH, HEIGHT))

                def scaled(rect):
                    left, top = rect[0], rect[1]
                    edge = [(v * eighths + 4) // 8 for v in
                            (left, top, left + rect[2], top + rect[3])]
                    return edge[0], edge[1], edge[2] - edge[0], \
                        edge[3] - edge[1]

                before = screenshot(window, os.path.join(self.work, "a.png"),
                                    settled=True)
                # A logo of the largest size, and a line far longer than
                # the list, dropped just right of the instruction's words.
                press_key(window, "alt+u")
                sx, sy, sw, sh = scaled(STATIC)
                status, _ = drag(window, (sx + sw + sw // 4, sy + sh // 2),
                                 [long_name, picture])
                check(status == 0, "the drop was refused (%d)" % status)
                wait_for(lambda: os.path.exists(self.path("big-logo.vkt")),
                         "big-logo.vkt")
                after = screenshot(
                    window, harness.artifact(
                        "linux-results-%ddpi-%s.png" % (dpi, screen[:-3])),
                    shows_logo_of(rows), settled=True)
                zoom = check_logo_shown(after, rows)
                print("the 84 x 48 logo at zoom %d" % zoom)
                check_frame_kept(before, after, scaled(LIST), "the list")
                words = " ".join(read_lines(
                    after, (sx, sy, scaled(STATIC_ROW)[2], sh + sh // 2),
                    one_line=True))
                check("drop files in this window to convert" in words,
                      "the instruction reads %r" % words)
                self.close(program)
            for name in ("big-logo.vkt", "a-long-name-" * 12 + "end.vkt"):
                if os.path.exists(self.path(name)):
                    os.remove(self.path(name))

    def test_a_screen_of_192_dpi_doubles_the_window(self):
        self.enterContext(xvfb(args=["-dpi", "192"]))
        with self.window() as program:
            check(window_size(program.window) == (2 * WIDTH, 2 * HEIGHT),
                  "on a 192 DPI screen the window is %d x %d" %
                  window_size(program.window))
            self.close(program)


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
