#!/usr/bin/python3
"""Tests the Windows programs given files on their command lines, under
Wine: brassfinch-convert.exe runs the whole table of command lines that the
Linux program runs (the same exit statuses, lines and files, names in other
scripts included), and the window program converts the files it is given
as one drop with its starting settings.

Usage:
  wine_command_line_test.py BUILD_DIR VERSION [unittest arguments]

BUILD_DIR is the cross build, holding brassfinch-convert.exe and
platform/win32/brassfinch.exe; VERSION the project's version.
"""

import os
import sys
import tempfile
import unittest

import harness
from harness.checks import check, wait_for, write
from harness.pe import check_imports
from harness.win32 import win32_window, window_program
from harness.window import close_box, close_box_until_ended, wait_ended
from harness.wine import wine_prefix
from harness.xserver import xvfb

sys.path.insert(0, os.path.join(harness.ROOT, "tests", "platform", "cli"))
import cli_table_test  # noqa: E402

# An OTA bitmap of 8 x 1 and a tune: small sources whose outputs show that
# the window converted them.
OTA = bytes([0x00, 8, 1, 1, 0xA5])
TUNE = b"Tune:d=4,o=5,b=63:c,e,g"


class WineCommandLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())

    def test_brassfinch_convert_runs_the_table_of_command_lines(self):
        exe = os.path.join(harness.ARGS.build, "brassfinch-convert.exe")
        check_imports(exe)
        status = cli_table_test.main([exe, harness.ARGS.version, "wine"],
                                     self.wine.env)
        check(status == 0, "command lines under Wine went otherwise")

    def test_the_window_converts_the_files_it_is_given(self):
        files = self.enterContext(
            tempfile.TemporaryDirectory(prefix="files-", dir=self.wine.work))
        names = ["logo one.otb", "логотип.otb", "旋律.txt", "folder"]
        write(os.path.join(files, names[0]), OTA)
        write(os.path.join(files, names[1]), OTA)
        write(os.path.join(files, names[2]), TUNE)
        os.makedirs(os.path.join(files, names[3]))
        with win32_window(self.wine, window_program(harness.ARGS.build),
                          names, cwd=files) as program:
            outputs = ["logo one.vkt", "логотип.vkt", "旋律.dat"]
            wait_for(lambda: all(os.path.exists(os.path.join(files, name))
                                 for name in outputs),
                     "the outputs of the files on the command line")
            for name in outputs[:2]:
                with open(os.path.join(files, name), "rb") as f:
                    data = f.read()
                # "Auto": an 8 x 1 bitmap makes a 72 x 14 logo with its row
                # on top.
                check(data[7:9] == bytes([72, 14]) and data[10] == 0xA5,
                      "%s is not the converted logo: %r" % (name, data[:12]))
            check(os.path.getsize(os.path.join(files, outputs[2])) > 0,
                  "the tune's output is empty")
            # Under load Wine may not yet take the request: asked again
            # while the program runs.
            close_box(program.window)
            close_box_until_ended(program.process, program.window)
            wait_ended(program.process, "the close box")
        print("the window converted %s" % ", ".join(names[:3]))


if __name__ == "__main__":
    harness.main(__doc__, ["build", "version"])
