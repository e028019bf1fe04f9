#!/usr/bin/python3
"""Tests the Windows program's Play button under Wine: after a tune is
converted, Play answers at once with the sound playing or with "no sound
output" (Wine may have no sound device here), Stop, a new drop and Close
all end it, and the program ends with status 0. With Wine's sound drivers
turned off the system has no output device, and Play says "no sound
output".

Usage:
  wine_play_test.py BUILD_DIR [unittest arguments]

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe. Keeps
windows-play.png, the sound row after Play, in the artefact folder (and
windows-play-failed.png when the row never reads as it should).
"""

import os
import shutil
import time
import unittest

import harness
from harness.checks import Failure, check, step, wait_for, write
from harness.drag import drop
from harness.fixtures import LONG_TUNE
from harness.screen import read_lines, screenshot, wait_read
from harness.win32 import win32_window, window_program
from harness.win32_layout import CLOSE, PLAY_UNITS, SOUND_UNITS
from harness.window import click, wait_ended
from harness.wine import wine_prefix
from harness.xserver import xvfb


class WinePlayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())

    def sound_row(self, program, path):
        image = screenshot(program.window, path)
        x, y, width, height = program.layout.units(PLAY_UNITS)
        # Inside the button's edges and its focus line.
        button = (x + 5, y + 4, width - 10, height - 8)
        return " ".join(
            read_lines(image, button, one_line=True) +
            read_lines(image, program.layout.units(SOUND_UNITS)))

    def wait_row(self, program, accept, what):
        """Waits until the sound row's text passes `accept`; returns it. The
        last screenshot is kept in the artefacts when it never does."""
        path = os.path.join(self.wine.work, "row.png")
        try:
            return wait_read(lambda: self.sound_row(program, path), accept,
                             what, pause=0.2)
        except Failure:
            shutil.copy(path, harness.artifact("windows-play-failed.png"))
            raise

    def convert(self, program, name, text):
        path = os.path.join(self.files, name + ".txt")
        write(path, text)
        drop(program.window, [path])
        wait_for(lambda: os.path.exists(os.path.join(self.files,
                                                     name + ".dat")),
                 name + ".dat", timeout=30)
        time.sleep(0.3)

    def test_play_stop_a_new_drop_and_close(self):
        self.files = os.path.join(self.wine.work, "files")
        os.makedirs(self.files)
        with win32_window(self.wine,
                          window_program(harness.ARGS.build)) as program:
            x, y, width, height = program.layout.units(PLAY_UNITS)
            play = (x + width // 2, y + height // 2)

            step("Play after a tune: it plays or says there is no sound "
                 "output")
            self.convert(program, "long", LONG_TUNE)
            started = time.monotonic()
            click(program.window, play)
            text = self.wait_row(
                program, lambda t: "stop" in t or "no sound output" in t,
                "after Play")
            print("after %.1f s the sound row reads %r" %
                  (time.monotonic() - started, text))
            shutil.copy(os.path.join(self.wine.work, "row.png"),
                        harness.artifact("windows-play.png"))
            if "stop" in text:
                step("Stop: the button reads Play again")
                click(program.window, play)
                self.wait_row(program, lambda t: "play" in t and
                              "stop" not in t, "after Stop")
                step("Play again, then a new drop ends it")
                click(program.window, play)
                # Wine's sound device comes from the machine's own sound
                # setup, which can come and go between two Plays on a busy
                # machine; without one Play must say so.
                text = self.wait_row(
                    program, lambda t: "stop" in t or "no sound output" in t,
                    "after Play")
                if "stop" in text:
                    self.convert(program, "next", b"Next:d=4,o=5,b=100:e")
                    self.wait_row(program, lambda t: "play" in t and
                                  "stop" not in t, "after a drop")
                else:
                    print("the second Play found no sound output")

            step("the window still converts, and Close, while playing, "
                 "ends it")
            self.convert(program, "after", b"After:d=4,o=5,b=100:c,d")
            click(program.window, play)
            time.sleep(0.5)
            started = time.monotonic()
            click(program.window, program.layout.centre(CLOSE))
            took = wait_ended(program.process, "Close after Play", 15,
                              started)
            print("Close ended the program in %.2f s" % took)

    def test_no_device_says_no_sound_output(self):
        """The system's asynchronous sound call starts and reports success
        with no device at all; Play asks the devices first."""
        self.files = os.path.join(self.wine.work, "silent")
        os.makedirs(self.files)
        overrides = self.wine.env["WINEDLLOVERRIDES"]
        self.wine.env["WINEDLLOVERRIDES"] = (
            overrides + ";winealsa.drv,winepulse.drv,wineoss.drv,"
            "winecoreaudio.drv=d")
        try:
            with win32_window(self.wine,
                              window_program(harness.ARGS.build)) as program:
                # Only this program runs without the drivers.
                self.wine.env["WINEDLLOVERRIDES"] = overrides
                x, y, width, height = program.layout.units(PLAY_UNITS)
                step("Play with no sound device")
                self.convert(program, "silent", LONG_TUNE)
                click(program.window, (x + width // 2, y + height // 2))
                text = self.wait_row(program,
                                     lambda t: "no sound output" in t,
                                     "after Play with no device")
                check("stop" not in text, "the button reads Stop: %r" % text)
                started = time.monotonic()
                click(program.window, program.layout.centre(CLOSE))
                wait_ended(program.process, "Close after Play", 15, started)
        finally:
            self.wine.env["WINEDLLOVERRIDES"] = overrides

if __name__ == "__main__":
    harness.main(__doc__, ["build"])
