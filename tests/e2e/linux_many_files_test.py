#!/usr/bin/python3
"""The Linux window given a drop of 2,000 small pictures: it answers a
drag throughout (a drag's XdndStatus, which only its event loop sends; how
fast is reported), and Close part-way ends the queue at once, the rest not
converted.

Usage:
  linux_many_files_test.py PROGRAM [unittest arguments]
"""

import os
import tempfile
import unittest

import harness
from harness.fltk_layout import CLOSE
from harness.program import linux_window
from harness.window import centre, click
from harness.xserver import xvfb
from many_files import WINDOW_ARGS, drop_probe_and_close


class LinuxManyFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())

    def test_two_thousand_files_never_stall_and_close_ends_them(self):
        work = self.enterContext(tempfile.TemporaryDirectory(
            prefix="brassfinch-many-"))
        files = os.path.join(work, "files")
        os.makedirs(files)
        with linux_window(harness.ARGS.program, WINDOW_ARGS,
                          home=work) as program:
            drop_probe_and_close(
                program.window, files,
                lambda: click(program.window, centre(CLOSE)),
                program.process)


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
