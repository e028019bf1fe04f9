#!/usr/bin/python3
"""The Windows program under Wine given a drop of 2,000 small pictures: it
answers a drag throughout (a drag's XdndStatus, which Wine sends from the
program's own message loop; how fast is reported), and Close part-way ends
the queue at once, the rest not converted.

Usage:
  wine_many_files_test.py BUILD_DIR [unittest arguments]

A window manager runs throughout, so that Wine ends a closed program at
once.
"""

import os
import tempfile
import unittest

import harness
from harness.win32 import win32_window, window_program
from harness.win32_layout import CLOSE
from harness.window import click
from harness.wine import wine_prefix
from harness.xserver import window_manager, xvfb
from many_files import WINDOW_ARGS, drop_probe_and_close


class WineManyFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        server = cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())
        cls.enterClassContext(window_manager(server))

    def test_two_thousand_files_never_stall_and_close_ends_them(self):
        files = self.enterContext(
            tempfile.TemporaryDirectory(prefix="files-", dir=self.wine.work))
        with win32_window(self.wine, window_program(harness.ARGS.build),
                          WINDOW_ARGS) as program:
            drop_probe_and_close(
                program.window, files,
                lambda: click(program.window, program.layout.centre(CLOSE)),
                program.process)


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
