#!/usr/bin/python3
"""The Linux window's "Picture" row as a person uses it: a grey JPEG photo
dropped, stretched, comes out all background by the threshold; then
Floyd-Steinberg is chosen in the row and "Convert again" pressed: the
preview on screen turns into the dithered logo, pixel for pixel the .vkt
written again.

Usage:
  linux_picture_test.py PROGRAM [unittest arguments]

PROGRAM is the built window program. Screenshots are kept in the artefact
folder:
  linux-picture-threshold.png  the preview after the drop
  linux-picture-floyd.png      the preview after "Convert again"
"""

import os
import subprocess
import tempfile
import time
import unittest

import harness
from harness.checks import check, read, step, wait_for, write
from harness.drag import drop
from harness.fltk_layout import CONVERT_AGAIN, RENDERING, STRETCH_TO_FIT
from harness.program import linux_window
from harness.screen import check_logo_shown, screenshot, shows_logo_of
from harness.window import centre, click, press_key, wait_ended
from harness.xserver import xvfb


def grey_jpeg(path, width=168, height=96, grey=150):
    """A flat grey photo through cjpeg: level 600 of 1020, background by the
    threshold, about two dots in five when dithered."""
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes([grey]) * (
        3 * width * height)
    data = subprocess.run(["cjpeg", "-quality", "95"], input=ppm,
                          stdout=subprocess.PIPE, check=True).stdout
    write(path, data)


def vkt_rows(data):
    """The logo of a native file as rows of "0" and "1"."""
    width, height = data[7], data[8]
    row_bytes = (width - 1) // 8 + 1
    rows = []
    for y in range(height):
        row = data[10 + y * row_bytes:10 + (y + 1) * row_bytes]
        rows.append("".join("1" if row[x // 8] >> (7 - x % 8) & 1 else "0"
                            for x in range(width)))
    return rows


class LinuxPictureTest(unittest.TestCase):
    def test_convert_again_with_floyd_steinberg(self):
        work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-picture-"))
        home = os.path.join(work, "home")
        os.makedirs(home)
        photo = os.path.join(work, "grey.jpg")
        output = os.path.join(work, "grey.vkt")
        grey_jpeg(photo)
        self.enterContext(xvfb())
        with linux_window(harness.ARGS.program, home=home,
                          env=dict(os.environ, LC_ALL="C.UTF-8")) as program:
            step("a grey photo dropped, stretched: all background")
            click(program.window, centre(STRETCH_TO_FIT))
            drop(program.window, [photo])
            wait_for(lambda: os.path.exists(output), "grey.vkt")
            first = read(output)
            rows = vkt_rows(first)
            check(len(rows) == 48 and len(rows[0]) == 84,
                  "not a startup graphic: %d x %d" % (len(rows[0]), len(rows)))
            check(all(c == "0" for row in rows for c in row),
                  "the threshold put dots on a light grey")
            check_logo_shown(screenshot(
                program.window, harness.artifact("linux-picture-threshold.png"),
                shows_logo_of(rows), settled=True), rows)

            step("Floyd-Steinberg chosen, Convert again: the dithered logo")
            # The choice opens its menu; the next entry is Floyd-Steinberg.
            click(program.window, centre(RENDERING), away=False)
            press_key(program.window, "Down")
            press_key(program.window, "Return")
            click(program.window, centre(CONVERT_AGAIN))
            wait_for(lambda: read(output) != first, "grey.vkt written again")
            # The window takes the result in on its next tick.
            time.sleep(0.5)
            rows = vkt_rows(read(output))
            dots = sum(c == "1" for row in rows for c in row)
            check(0.3 < dots / (84 * 48) < 0.5,
                  "%d dots of %d, not a dithered level 600" % (dots, 84 * 48))
            shot = screenshot(program.window,
                              harness.artifact("linux-picture-floyd.png"),
                              lambda image: True, settled=True)
            zoom = check_logo_shown(shot, rows)
            print("the dithered logo at zoom %d, %d dots" % (zoom, dots))
            press_key(program.window, "Escape")
            wait_ended(program.process, "Escape", 10)


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
