#!/usr/bin/python3
"""The Windows dialog's "Picture" row under Wine as a person uses it, at 96
and at 192 DPI: a grey JPEG photo and a grey ramp dropped as 3210 logos,
stretched, come out by the threshold; then Floyd-Steinberg is chosen in the row and
"Convert again" pressed: both files are written again, dithered, and the
preview on screen turns into the dithered logo, pixel for pixel the .vkt
written. At 96 DPI the row is used with the pointer; at 192 DPI with the
keyboard alone, Tab reaching each of its controls in turn.

Usage:
  wine_picture_test.py BUILD [unittest arguments]

BUILD is the cross build folder. Screenshots are kept in the artefact
folder:
  windows-picture-threshold-DPI.png  the preview after the drop
  windows-picture-floyd-DPI.png      the preview after "Convert again"
"""

import os
import time
import unittest

from PIL import Image

import harness
from harness.checks import check, read, step, wait_for, write
from harness.drag import drop
from harness.fixtures import dot_share, grey_jpeg, vkt_rows
from harness.screen import (check_lines_shown, check_logo_shown,
                            read_lines, screenshot, shows_lines,
                            shows_logo_of, tab_until_focused)
from harness.win32 import win32_window, window_program
from harness.win32_layout import (CLOSE, CONVERT_AGAIN_UNITS, INVERT_UNITS,
                                  LIST_UNITS, LOGO_3210, PLACEMENT_UNITS,
                                  RENDERING_UNITS, STRETCH_TO_FIT)
from harness.window import click, press_key, wait_ended
from harness.wine import wine_prefix
from harness.xserver import xvfb


def grey_ramp(path, width=168, height=96):
    """Light to dark from left to right: the threshold leaves the light
    part clear, dithering puts dots in it."""
    picture = Image.new("L", (width, height))
    picture.putdata([255 - x * 200 // width for _ in range(height)
                     for x in range(width)])
    picture.save(path)


class WinePictureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())

    def test_convert_again_at_96_dpi_with_the_pointer(self):
        self.convert_again(96)

    def test_convert_again_at_192_dpi_with_the_keyboard(self):
        self.convert_again(192)

    def convert_again(self, dpi):
        files = os.path.join(self.wine.work, "files-%d" % dpi)
        os.makedirs(files)
        photo, ramp = (os.path.join(files, name)
                       for name in ("grey.jpg", "ramp.png"))
        outputs = [os.path.join(files, name)
                   for name in ("ramp.vkt", "grey.vkt")]
        write(photo, grey_jpeg())
        grey_ramp(ramp)
        self.wine.set_dpi(dpi)
        with win32_window(self.wine,
                          window_program(harness.ARGS.build)) as program:
            window, layout = program.window, program.layout
            print("%d DPI: base units %d x %d" % (dpi, layout.base_x,
                                                   layout.base_y))
            check(layout.base_x >= 6 * dpi // 96 and
                  layout.base_y >= 11 * dpi // 96,
                  "at %d DPI the dialog is drawn in base units %d x %d" % (
                      dpi, layout.base_x, layout.base_y))
            step("a ramp and a grey photo dropped as 3210 logos, stretched: "
                 "the threshold")
            click(window, layout.centre(LOGO_3210))
            click(window, layout.centre(STRETCH_TO_FIT))
            drop(window, [ramp, photo])
            wait_for(lambda: all(map(os.path.exists, outputs)),
                     "both outputs", timeout=30)
            first = [read(path) for path in outputs]
            rows = vkt_rows(first[1])
            check(len(rows) == 28 and len(rows[0]) == 72,
                  "not a 3210 logo: %d x %d" % (len(rows[0]), len(rows)))
            check(dot_share(rows) == 0, "the threshold put dots on a grey")
            before = screenshot(
                window,
                harness.artifact("windows-picture-threshold-%d.png" % dpi),
                shows_logo_of(rows), settled=True)
            check_logo_shown(before, rows)

            rendering = layout.units(RENDERING_UNITS)
            again = layout.units(CONVERT_AGAIN_UNITS)
            if dpi == 96:
                step("Floyd-Steinberg picked with the pointer, then "
                     "Convert again clicked")
                # The list drops; the entry below Threshold is picked.
                click(window, (rendering[0] + rendering[2] // 2,
                               rendering[1] + rendering[3] // 2), away=False)
                time.sleep(0.5)
                press_key(window, "Down")
                press_key(window, "Return")
                click(window, (again[0] + again[2] // 2,
                               again[1] + again[3] // 2))
            else:
                step("Tab to each control of the row: Floyd-Steinberg "
                     "chosen with Down, Convert again pressed with Space")
                shot = os.path.join(self.wine.work, "tab.png")
                tab_until_focused(window, rendering, before, shot,
                                  "the rendering")
                press_key(window, "Down")
                time.sleep(0.3)
                shown = screenshot(window, shot, settled=True)
                for rect, what in ((PLACEMENT_UNITS, "the placement"),
                                   (INVERT_UNITS, "Invert"),
                                   (CONVERT_AGAIN_UNITS, "Convert again")):
                    tab_until_focused(window, layout.units(rect), shown, shot,
                                      what, most=1)
                press_key(window, "space")
            wait_for(lambda: all(read(path) != old
                                 for path, old in zip(outputs, first)),
                     "both files written again", timeout=30)
            # The window takes the last result in on its next tick.
            time.sleep(0.5)
            rows = vkt_rows(read(outputs[1]))
            share = dot_share(rows)
            check(0.3 < share < 0.5,
                  "%.2f of the pixels on, not a dithered level 600" % share)
            check(dot_share(vkt_rows(read(outputs[0]))) >
                  dot_share(vkt_rows(first[0])),
                  "the ramp was not dithered")
            expected = [("grey", "steinberg")]
            list_rect = layout.units(LIST_UNITS)
            shot = screenshot(
                window, harness.artifact("windows-picture-floyd-%d.png" % dpi),
                lambda image: shows_logo_of(rows)(image) and shows_lines(
                    list_rect, expected)(image), settled=True)
            zoom = check_logo_shown(shot, rows)
            print("the dithered logo at zoom %d, %.2f of it on" % (zoom,
                                                                   share))
            check_lines_shown(read_lines(shot, list_rect), expected)
            click(window, layout.centre(CLOSE))
            wait_ended(program.process, "Close", 20)


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
