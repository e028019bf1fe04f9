#!/usr/bin/python3
"""Tests the Windows program's Play button under Wine, with a PulseAudio
server of the test's own as the only sound Wine has (its other sound
drivers are off, so that the machine's own sound setup plays no part).
With the server running, Play after a tune is converted is heard on the
server's sink, and Stop, a new drop and Close each end it; with no server
there is no output device, and Play says "no sound output" while the
window goes on converting. The program ends with status 0 either way.

Usage:
  wine_play_test.py BUILD_DIR [unittest arguments]

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe. Keeps
in the artefact folder: windows-play.png (the sound row while a tune
plays), windows-play-no-output.png (Play with no server) and
windows-play-failed.png when the row never reads as it should.
"""

import os
import shutil
import time
import unittest

import harness
from harness.checks import Failure, check, step, wait_for, write
from harness.drag import drop
from harness.fixtures import LONG_TUNE, LONG_TUNE_SECONDS
from harness.pulse import pulse_server
from harness.screen import read_lines, screenshot, wait_read
from harness.win32 import win32_window, window_program
from harness.win32_layout import CLOSE, PLAY_UNITS, SOUND_UNITS
from harness.window import click, wait_ended
from harness.wine import wine_prefix
from harness.xserver import xvfb

# Every sound driver of Wine's but the PulseAudio one.
OTHER_DRIVERS = "winealsa.drv,wineoss.drv,winecoreaudio.drv=d"
# How long a tune plays before it is ended.
SOUNDING = 1.5


class WinePlayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())

    def setUp(self):
        self.pulse = self.enterContext(pulse_server())

    def window(self):
        """The window program, whose only sound is the test's server."""
        env = self.pulse.client_env(self.wine.env)
        env["WINEDLLOVERRIDES"] += ";" + OTHER_DRIVERS
        return win32_window(self.wine, window_program(harness.ARGS.build),
                            env=env)

    def sound_row(self, program, path):
        image = screenshot(program.window, path)
        x, y, width, height = program.layout.units(PLAY_UNITS)
        # Inside the button's edges and its focus line.
        button = (x + 5, y + 4, width - 10, height - 8)
        return " ".join(
            read_lines(image, button, one_line=True) +
            read_lines(image, program.layout.units(SOUND_UNITS)))

    def wait_row(self, program, accept, what, keep=None):
        """Waits until the sound row's text passes `accept`; returns it. The
        screenshot is kept in the artefacts as `keep`, or as
        windows-play-failed.png when the row never reads so."""
        path = os.path.join(self.wine.work, "row.png")
        try:
            text = wait_read(lambda: self.sound_row(program, path), accept,
                             what, pause=0.2)
        except Failure:
            shutil.copy(path, harness.artifact("windows-play-failed.png"))
            raise
        if keep:
            shutil.copy(path, harness.artifact(keep))
        return text

    def wait_playing(self, program, what, keep=None):
        return self.wait_row(program, lambda t: "stop" in t, what, keep)

    def wait_stopped(self, program, what):
        return self.wait_row(program, lambda t: "play" in t and
                             "stop" not in t, what)

    def convert(self, program, name, text):
        path = os.path.join(self.files, name + ".txt")
        write(path, text)
        drop(program.window, [path])
        wait_for(lambda: os.path.exists(os.path.join(self.files,
                                                     name + ".dat")),
                 name + ".dat", timeout=30)
        time.sleep(0.3)

    def play_point(self, program):
        x, y, width, height = program.layout.units(PLAY_UNITS)
        return (x + width // 2, y + height // 2)

    def close(self, program):
        started = time.monotonic()
        click(program.window, program.layout.centre(CLOSE))
        took = wait_ended(program.process, "Close", 15, started)
        print("Close ended the program in %.2f s" % took)

    def test_play_is_heard_and_stop_a_new_drop_and_close_end_it(self):
        self.files = os.path.join(self.wine.work, "files")
        os.makedirs(self.files)
        pulse = self.pulse
        pulse.start()
        with self.window() as program:
            play = self.play_point(program)

            step("Play after a tune: the sink hears it; Stop ends it")
            self.convert(program, "long", LONG_TUNE)
            pulse.record("stop.raw")
            played = time.monotonic()
            click(program.window, play)
            self.wait_playing(program, "after Play", "windows-play.png")
            print("the button read Stop after %.1f s" %
                  (time.monotonic() - played))
            # Wine's sound can start tenths of a second after the button
            # reads Stop: the tune is ended once some of it is surely heard.
            time.sleep(SOUNDING)
            click(program.window, play)
            pulse.check_ended("stop.raw", played, LONG_TUNE_SECONDS, "Stop")
            self.wait_stopped(program, "after Stop")

            step("Play again, then a new drop ends it")
            pulse.record("drop.raw")
            played = time.monotonic()
            click(program.window, play)
            self.wait_playing(program, "after the second Play")
            time.sleep(SOUNDING)
            self.convert(program, "next", b"Next:d=4,o=5,b=100:e")
            pulse.check_ended("drop.raw", played, LONG_TUNE_SECONDS,
                              "a drop", took=0.3)
            self.wait_stopped(program, "after a drop")

            step("the window still converts, and Close, while playing, "
                 "ends it")
            self.convert(program, "after", b"After:d=4,o=5,b=100:c,d")
            click(program.window, play)
            self.wait_playing(program, "before Close")
            self.close(program)

    def test_no_sound_server_says_no_sound_output(self):
        """The system's asynchronous sound call starts and reports success
        with no device at all; Play asks the devices first."""
        self.files = os.path.join(self.wine.work, "silent")
        os.makedirs(self.files)
        with self.window() as program:
            step("Play with no sound server")
            self.convert(program, "silent", LONG_TUNE)
            click(program.window, self.play_point(program))
            text = self.wait_row(program, lambda t: "no sound output" in t,
                                 "after Play with no server",
                                 "windows-play-no-output.png")
            check("stop" not in text, "the button reads Stop: %r" % text)
            step("the window still converts, and Close ends it")
            self.convert(program, "after", b"After:d=4,o=5,b=100:c,d")
            self.close(program)


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
