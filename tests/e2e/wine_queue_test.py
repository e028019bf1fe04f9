#!/usr/bin/python3
"""Tests the Windows program under Wine while it converts a large picture:
a second drop is taken and converted too, and Close ends the program at
once.

Usage:
  wine_queue_test.py BUILD_DIR [unittest arguments]

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe. A
window manager (twm) runs throughout: without one, Wine keeps a closed
window up for two seconds, whatever the program does, and the time Close
takes could not be seen. The long conversion stretches a sparse 32-bit
picture of 12000 x 65535 pixels read on one thread, which takes several
seconds (harness.fixtures.long_bitmap).
"""

import os
import tempfile
import time
import unittest

import harness
from harness.checks import check, read, temporaries, wait_for, write
from harness.drag import drop
from harness.fixtures import OTA_8X2, check_abandoned, long_drop
from harness.win32 import win32_window, window_program
from harness.win32_layout import AUTO, CLOSE, STARTUP_GRAPHIC, STRETCH_TO_FIT
from harness.window import click, close_after_asking
from harness.wine import wine_prefix
from harness.xserver import window_manager, xvfb


class WineQueueTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        server = cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())
        cls.enterClassContext(window_manager(server))

    def setUp(self):
        self.files = self.enterContext(
            tempfile.TemporaryDirectory(prefix="files-", dir=self.wine.work))
        self.program = self.enterContext(win32_window(
            self.wine, window_program(harness.ARGS.build)))

    def path(self, name):
        return os.path.join(self.files, name)

    def click(self, control):
        click(self.program.window, self.program.layout.centre(control))

    def test_a_second_drop_while_a_large_picture_is_stretched(self):
        window = self.program.window
        # Several pictures, so that the first drop lasts however fast one
        # is stretched.
        old = b"old"
        pictures = long_drop(self.files, 2, old)
        last = self.path("huge2.vkt")
        second = self.path("second.otb")
        write(second, OTA_8X2)
        self.click(STRETCH_TO_FIT)
        started = time.monotonic()
        drop(window, pictures)
        self.click(STARTUP_GRAPHIC)  # for the second drop
        before = time.monotonic()
        drop(window, [second], at=self.program.layout.centre(AUTO))
        took = time.monotonic() - before
        print("second drop taken in %.2f s" % took)
        check(took < 1, "the second drop took %.2f s" % took)
        check(read(last) == old,
              "the long conversion ended too soon to test anything")
        wait_for(lambda: os.path.exists(self.path("second.vkt")),
                 "the second drop's output", timeout=120)
        check(read(last) != old,
              "the second drop was converted before the first")
        check(read(self.path("second.vkt"))[5] == 2,
              "the second drop was not converted as a startup graphic")
        print("both converted after %.1f s" % (time.monotonic() - started))
        check(temporaries(self.files) == [], "temporary files were left")
        self.click(CLOSE)
        self.program.process.wait(timeout=15)

    def test_close_while_a_large_picture_is_stretched(self):
        old = b"an earlier output"
        pictures = long_drop(self.files, 6, old)
        later = self.path("later.otb")
        write(later, OTA_8X2)
        self.click(STRETCH_TO_FIT)
        drop(self.program.window, pictures + [later])
        time.sleep(0.5)
        # Files still to convert: Close asks first; "No" keeps the window
        # converting, "Yes" closes at once.
        took = close_after_asking(
            self.program, lambda: self.click(CLOSE),
            harness.artifact("windows-close-question.png"), 10)
        print("Close ended the program in %.2f s" % took)
        check(took < 1, "Close took %.2f s" % took)
        check_abandoned(pictures, old)
        check(not os.path.exists(self.path("later.vkt")),
              "a queued file was started after Close")
        check(temporaries(self.files) == [], "temporary files were left")


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
