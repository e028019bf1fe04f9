#!/usr/bin/python3
"""The Linux window's results area as a person sees it, read back from
screenshots: the preview of a dropped logo pixel for pixel, the lines of a
drop read by OCR, and the window's size at twice the screen density.

Usage:
  results_e2e.py PROGRAM ARTIFACT_DIR

PROGRAM is the built window program. Screenshots are kept in ARTIFACT_DIR:
  linux-results-logo.png   the preview after a 72 x 14 picture was dropped
  linux-results-lines.png  the list after a broken logo, a JPEG and a tune
  linux-results-192dpi.png the window with Xft.dpi at 192, the same picture
                           dropped
Each X server, HOME and every file dropped live in one temporary folder,
removed at the end. Exit status 0 when every check passed.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from screen_checks import (Failure, check, start_xvfb, check_lines_shown,
                           check_logo_shown, logo_pattern, one_bit_bitmap,
                           read_lines, screenshot, shows_logo_of)
from long_jobs import sparse_bitmap, temporaries
from wine_tests import (drop, find_window, read, step, wait_for, window_size,
                        write, xdotool)

# The window at 96 DPI: the dialog with the results area beside and below.
WIDTH, HEIGHT = 556, 346
# The list of results and the progress line at 96 DPI, in client pixels.
LIST = (15, 172, 526, 150)
PROGRESS = (15, 324, 526, 16)
STRETCH_TO_FIT = (78, 138)


class Server:
    """A private Xvfb."""

    def __init__(self, work, *args):
        self.process, self.display = start_xvfb(
            os.path.join(work, "xvfb.log"), "1280x1024x24", "-noreset", *args)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Program:
    """The window program on one server."""

    def __init__(self, program, server, home):
        self.env = dict(os.environ, DISPLAY=server.display, HOME=home,
                        LC_ALL="C.UTF-8")
        # The helpers of the Wine tests talk to the display of this process.
        os.environ["DISPLAY"] = server.display
        self.process = subprocess.Popen([program], env=self.env)
        self.window = find_window(self.process)

    def close(self, key="Escape"):
        xdotool("windowfocus", "--sync", self.window)
        xdotool("key", key)
        try:
            status = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("%s did not end the program" % key)
        check(status == 0, "the program ended with status %d" % status)


def run(program, artifacts, work):
    home = os.path.join(work, "home")
    files = os.path.join(work, "files")
    os.makedirs(home)
    os.makedirs(files)
    os.makedirs(artifacts, exist_ok=True)
    rows = logo_pattern()
    picture = os.path.join(files, "pattern.bmp")
    write(picture, one_bit_bitmap(rows))

    step("a 72 x 14 picture dropped: the preview shows it")
    server = Server(work)
    try:
        window = Program(program, server, home)
        check(window_size(window.window) == (WIDTH, HEIGHT),
              "the window is %d x %d" % window_size(window.window))
        drop(window.window, [picture])
        wait_for(lambda: os.path.exists(os.path.join(files, "pattern.vkt")),
                 "pattern.vkt")
        shot = os.path.join(artifacts, "linux-results-logo.png")
        zoom = check_logo_shown(
            screenshot(window.window, shot, shows_logo_of(rows)), rows)
        print("the logo at zoom %d" % zoom)

        step("a broken logo, a JPEG and a tune: their lines on screen")
        broken = b"VKT \x01\x00\x00\x48"
        write(os.path.join(files, "broken.vkt"), broken)
        write(os.path.join(files, "photo.jpg"), b"\xff\xd8\xff\xe0")
        write(os.path.join(files, "melody.txt"),
              b"Melody:d=4,o=5,b=100:c,d,e,f,g")
        drop(window.window, [os.path.join(files, name) for name in
                             ("broken.vkt", "photo.jpg", "melody.txt")])
        wait_for(lambda: os.path.exists(os.path.join(files, "melody.dat")),
                 "melody.dat")
        # The window shows a result within a tenth of a second of its file.
        time.sleep(0.5)
        shot = os.path.join(artifacts, "linux-results-lines.png")
        lines = read_lines(screenshot(window.window, shot), LIST, work)
        check_lines_shown(lines, [
            ("pattern", "written", "network", "logo"),
            ("broken", "not", "converted", "cut", "short", "kept"),
            ("photo", "not", "converted", "blank", "written"),
            ("melody", "written", "5 notes", "bytes"),
        ])
        check(read(os.path.join(files, "broken.vkt")) == broken,
              "the broken logo was replaced")

        step("a picture that takes seconds: progress on screen, then gone")
        big = os.path.join(files, "big.bmp")
        sparse_bitmap(big)
        xdotool("mousemove", "--window", window.window, *STRETCH_TO_FIT,
                "click", "1")
        started = time.monotonic()
        drop(window.window, [big])
        output = os.path.join(files, "big.vkt")
        seen = []
        while not os.path.exists(output) and time.monotonic() - started < 60:
            shown = read_lines(screenshot(window.window,
                                          os.path.join(work, "busy.png")),
                               PROGRESS, work)
            if shown:
                seen.append((time.monotonic() - started, shown[0]))
                if len(seen) == 1:
                    shutil.copy(os.path.join(work, "busy.png"),
                                os.path.join(artifacts,
                                             "linux-results-progress.png"))
        wait_for(lambda: os.path.exists(output), "big.vkt", timeout=60)
        print("progress seen: %s" % seen[:3])
        check(any(all(word in text for word in ("file", "of 1,", "rows",
                                                "of 65535"))
                  for _, text in seen),
              "no progress line during the conversion: %s" % seen)
        check(all(at >= 0.4 for at, _ in seen),
              "progress shown before half a second: %s" % seen)
        check(temporaries(files) == [], "a temporary file is left")
        wait_for(lambda: not read_lines(
            screenshot(window.window, os.path.join(work, "done.png")),
            PROGRESS, work), "the progress line to go", timeout=5)
        xdotool("mousemove", "--window", window.window, *STRETCH_TO_FIT,
                "click", "1")

        step("the picture's line chosen again: its logo in the preview")
        # A blank logo is in the preview now, the large picture's; the
        # picture's line is the list's first.
        x, y, _, _ = LIST
        xdotool("mousemove", "--window", window.window, x + 40, y + 8,
                "click", "1")
        shot = os.path.join(work, "chosen.png")
        check(check_logo_shown(
            screenshot(window.window, shot, shows_logo_of(rows)), rows) ==
              zoom, "the chosen logo is shown at another zoom")

        step("Enter, with the list holding the focus, presses Close")
        window.close("Return")

        step("Xft.dpi 192: twice the size, the preview twice the zoom")
        subprocess.run(["xrdb", "-display", server.display, "-merge"],
                       input=b"Xft.dpi: 192\n", check=True)
        window = Program(program, server, home)
        check(window_size(window.window) == (2 * WIDTH, 2 * HEIGHT),
              "at 192 DPI the window is %d x %d" % window_size(window.window))
        drop(window.window, [picture])
        shot = os.path.join(artifacts, "linux-results-192dpi.png")
        big_zoom = check_logo_shown(
            screenshot(window.window, shot, shows_logo_of(rows)), rows)
        check(big_zoom == 2 * zoom, "at 192 DPI the logo is shown at zoom %d"
              % big_zoom)
        window.close()
    finally:
        server.close()

    step("a screen of 192 DPI without the resource: twice the size")
    server = Server(work, "-dpi", "192")
    try:
        window = Program(program, server, home)
        check(window_size(window.window) == (2 * WIDTH, 2 * HEIGHT),
              "on a 192 DPI screen the window is %d x %d" %
              window_size(window.window))
        window.close()
    finally:
        server.close()

    check(os.listdir(home) == [],
          "the program left files in HOME: %s" % os.listdir(home))


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, artifacts = (os.path.abspath(a) for a in argv)
    work = tempfile.mkdtemp(prefix="brassfinch-results-")
    try:
        run(program, artifacts, work)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print("FAILED: %s" % error, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("all results checks passed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main(sys.argv[1:]))
