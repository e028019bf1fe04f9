#!/usr/bin/python3
"""The Linux window's list as a person reads and copies it: a drop from two
folders names each file from the folder they share, the pointer resting on
a line shows the file's whole path, Ctrl+C and the context menu's "Copy
all" put the lines on the clipboard (read back with xclip), and "Not
converted only" leaves the failure and the summary; at 96 and at 192 DPI.
Read from screenshots with tesseract.

Usage:
  linux_lines_test.py PROGRAM [unittest arguments]

PROGRAM is the built window program. The screenshots are kept as
linux-lines-*.png (linux-192dpi-lines-*.png at 192 DPI) in the artefact
folder.
"""

import os
import subprocess
import tempfile
import unittest

import harness
from harness.fltk_layout import FIRST_LINE, LIST
from result_lines import LinesScenario
from harness.program import linux_window
from harness.window import press_key, wait_ended
from harness.xserver import xvfb


class LinuxLinesTest(unittest.TestCase):
    def setUp(self):
        self.server = self.enterContext(xvfb())
        work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-lines-"))
        self.home = os.path.join(work, "home")
        os.makedirs(self.home)
        self.scenario = LinesScenario(os.path.join(work, "files"))

    def run_scenario(self, scale, name):
        with linux_window(harness.ARGS.program, home=self.home,
                          env=dict(os.environ, LC_ALL="C.UTF-8")) as program:
            self.scenario.run(program.window,
                              tuple(scale * value for value in LIST),
                              tuple(scale * value for value in FIRST_LINE),
                              name, "/")
            press_key(program.window, "Escape")
            wait_ended(program.process, "Escape", 10)

    def test_folders_whole_paths_copy_and_not_converted_only(self):
        self.run_scenario(1, "linux")

    def test_the_same_at_192_dpi(self):
        subprocess.run(["xrdb", "-display", self.server.display, "-merge"],
                       input=b"Xft.dpi: 192\n", check=True)
        self.run_scenario(2, "linux-192dpi")


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
