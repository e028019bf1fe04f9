#!/usr/bin/python3
"""The Linux window's "Picture" row as a person uses it: a grey JPEG photo
dropped, stretched, comes out all background by the threshold; then
Floyd-Steinberg is chosen in the row and "Convert again" pressed: the
preview on screen turns into the dithered logo, pixel for pixel the .vkt
written again. Then the same at 192 DPI with the keyboard alone: Tab
reaches each control of the row in turn, and the logo comes out dithered
and inverted.

Usage:
  linux_picture_test.py PROGRAM [unittest arguments]

PROGRAM is the built window program. Screenshots are kept in the artefact
folder:
  linux-picture-threshold.png  the preview after the drop
  linux-picture-floyd.png      the preview after "Convert again"
  linux-picture-keyboard.png   at 192 DPI, after "Convert again" by keys
"""

import os
import subprocess
import tempfile
import time
import unittest

import harness
from harness.checks import check, read, step, wait_for, write
from harness.drag import drop
from harness.fixtures import dot_share, grey_jpeg, vkt_rows
from harness.fltk_layout import (CONVERT_AGAIN, HEIGHT, INVERT, PLACEMENT,
                                 RENDERING, STRETCH_TO_FIT, WIDTH)
from harness.program import linux_window
from harness.screen import (check_logo_shown, screenshot, shows_logo_of,
                            tab_until_focused)
from harness.window import centre, click, press_key, wait_ended, window_size
from harness.xserver import xvfb


def doubled(rect):
    return tuple(2 * value for value in rect)


class LinuxPictureTest(unittest.TestCase):
    def setUp(self):
        """A grey photo in a folder of its own, and the window's home."""
        self.work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-picture-"))
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self.photo = os.path.join(self.work, "grey.jpg")
        self.output = os.path.join(self.work, "grey.vkt")
        write(self.photo, grey_jpeg())

    def test_convert_again_with_floyd_steinberg(self):
        photo, output = self.photo, self.output
        self.enterContext(xvfb())
        with linux_window(harness.ARGS.program, home=self.home,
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

    def test_tab_reaches_the_row_at_192_dpi(self):
        photo, output = self.photo, self.output
        server = self.enterContext(xvfb())
        subprocess.run(["xrdb", "-display", server.display, "-merge"],
                       input=b"Xft.dpi: 192\n", check=True)
        shot = os.path.join(self.work, "tab.png")
        with linux_window(harness.ARGS.program, home=self.home,
                          env=dict(os.environ, LC_ALL="C.UTF-8")) as program:
            window = program.window
            check(window_size(window) == (2 * WIDTH, 2 * HEIGHT),
                  "at 192 DPI the window is %d x %d" % window_size(window))
            click(window, centre(doubled(STRETCH_TO_FIT)))
            drop(window, [photo])
            wait_for(lambda: os.path.exists(output), "grey.vkt")
            first = read(output)
            time.sleep(0.5)
            before = screenshot(window, shot, settled=True)

            step("Tab to the rendering: Space opens it, Floyd-Steinberg "
                 "picked with Down and Return")
            tab_until_focused(window, doubled(RENDERING), before, shot,
                              "the rendering")
            for key in ("space", "Down", "Return"):
                press_key(window, key)
                time.sleep(0.3)
            step("one Tab each to the placement, to Invert (Space checks "
                 "it), to Convert again (Space presses it)")
            tab_until_focused(window, doubled(PLACEMENT), before, shot,
                              "the placement", most=1)
            tab_until_focused(window, doubled(INVERT), before, shot, "Invert",
                              most=1)
            press_key(window, "space")
            time.sleep(0.3)
            shown = screenshot(window, shot, settled=True)
            tab_until_focused(window, doubled(CONVERT_AGAIN), shown, shot,
                              "Convert again", most=1)
            press_key(window, "space")
            wait_for(lambda: read(output) != first, "grey.vkt written again")
            time.sleep(0.5)
            rows = vkt_rows(read(output))
            share = dot_share(rows)
            check(0.5 < share < 0.7,
                  "%.2f of the pixels on, not level 600 dithered and "
                  "inverted" % share)
            check_logo_shown(screenshot(
                window, harness.artifact("linux-picture-keyboard.png"),
                shows_logo_of(rows), settled=True), rows)
            press_key(window, "Escape")
            wait_ended(program.process, "Escape", 10)


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
