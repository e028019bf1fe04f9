#!/usr/bin/python3
"""The Windows dialog's list under Wine as a person reads and copies it: a
drop from two folders names each file from the folder they share, the
pointer resting on a line shows the file's whole path, Ctrl+C and the
context menu's "Copy all" put the lines on the clipboard (Wine's clipboard
read back from the X server with xclip), and "Not converted only" leaves
the failure and the summary; at 96 and at 192 DPI. Read from screenshots
with tesseract.

Usage:
  wine_lines_test.py BUILD [unittest arguments]

BUILD is the cross build folder. The screenshots are kept as
windows-lines-*.png (windows-192dpi-lines-*.png at 192 DPI) in the
artefact folder.
"""

import os
import unittest

import harness
from harness.win32 import win32_window, window_program
from harness.win32_layout import LIST_UNITS
from harness.window import press_key, wait_ended
from harness.wine import wine_prefix
from harness.xserver import xvfb
from result_lines import LinesScenario


def windows_path(path):
    """The path Wine gives the program for one of this machine's."""
    return "Z:" + path.replace("/", "\\")


class WineLinesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())

    def run_scenario(self, dpi, name):
        self.wine.set_dpi(dpi)
        scenario = LinesScenario(os.path.join(self.wine.work, name, "files"))
        with win32_window(self.wine,
                          window_program(harness.ARGS.build)) as program:
            x, y, width, height = program.layout.units(LIST_UNITS)
            first_line = (x + 40 * dpi // 96, y + 6 * dpi // 96)
            scenario.run(program.window, (x, y, width, height), first_line,
                         name, "\\", shown=windows_path)
            press_key(program.window, "Escape")
            wait_ended(program.process, "Escape", 15)

    def test_folders_whole_paths_copy_and_not_converted_only(self):
        self.run_scenario(96, "windows")

    def test_the_same_at_192_dpi(self):
        self.run_scenario(192, "windows-192dpi")

if __name__ == "__main__":
    harness.main(__doc__, ["build"])
