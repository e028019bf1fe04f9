#!/usr/bin/python3
"""The Linux window's Play button end to end: with no sound server Play
says so on screen and the window goes on converting; with a PulseAudio
server of the test's own on a null sink, what Play sends is recorded from
the sink's monitor and must be the rendering of the stream written, sample
for sample; Stop and a new drop end a long tune.

Usage:
  linux_play_test.py PROGRAM TOOLS_DIR [unittest arguments]

PROGRAM is the built window program, TOOLS_DIR holds render_tone
(build/ci/tests/tools). Screenshots are kept in the artefact folder:
  linux-play-no-output.png  Play pressed without a sound server
  linux-play-playing.png    a long tune playing: the button reads "Stop"
The X server, the sound server, HOME and every file are the test's own.
"""

import os
import shutil
import tempfile
import time
import unittest

import harness
from harness.checks import check, read, step, wait_for, write
from harness.drag import drop
from harness.fixtures import LONG_TUNE, TUNE
from harness.fltk_layout import BUTTON_TEXT, FIRST_LINE, PLAY, SOUND_ROW
from harness.program import linux_window
from harness.pulse import (RATE, check_recording_is, pulse_server, read_wav,
                           render)
from harness.screen import read_lines, screenshot, wait_read
from harness.window import click, press_key, wait_ended
from harness.xserver import xvfb


class LinuxPlayTest(unittest.TestCase):
    def setUp(self):
        self.work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-play-"))
        self.home = os.path.join(self.work, "home")
        self.files = os.path.join(self.work, "files")
        os.makedirs(self.home)
        os.makedirs(self.files)
        self.enterContext(xvfb())
        self.pulse = self.enterContext(pulse_server())

    def window(self):
        env = self.pulse.client_env(dict(os.environ, LC_ALL="C.UTF-8"))
        return linux_window(harness.ARGS.program, home=self.home, env=env)

    def close(self, program):
        press_key(program.window, "Escape")
        wait_ended(program.process, "Escape", 10)

    def sound_row(self, program, path):
        """The button's label and the words beside it, by OCR."""
        image = screenshot(program.window, path)
        return " ".join(read_lines(image, BUTTON_TEXT, one_line=True) +
                        read_lines(image, SOUND_ROW))

    def wait_shown(self, program, words, what):
        """Waits until the sound row reads `words`; returns what it read."""
        path = os.path.join(self.work, "row.png")
        return wait_read(lambda: self.sound_row(program, path),
                         lambda text: words in text, what)

    def convert(self, program, name, text):
        path = os.path.join(self.files, name + ".txt")
        write(path, text)
        drop(program.window, [path])
        output = os.path.join(self.files, name + ".dat")
        wait_for(lambda: os.path.exists(output), name + ".dat")
        # The window shows a result within a tenth of a second of its file.
        time.sleep(0.3)
        return output

    def render(self, dat, name):
        """The WAV rendering of a stream, by the project's own renderer."""
        return read_wav(render(harness.ARGS.tools, self.pulse.work,
                               name + "-rendering", read(dat)))

    def test_play_without_a_sound_server_says_so(self):
        with self.window() as program:
            self.convert(program, "tune", TUNE)
            started = time.monotonic()
            click(program.window, PLAY)
            text = self.wait_shown(program, "no sound output",
                                   "without a server")
            shutil.copy(os.path.join(self.work, "row.png"),
                        harness.artifact("linux-play-no-output.png"))
            check("play" in text, "the button reads Play again: %r" % text)
            print("no sound output shown after %.1f s" %
                  (time.monotonic() - started))
            self.convert(program, "after", b"After:d=4,o=5,b=100:c,d")
            self.close(program)
        check(read(os.path.join(self.files, "after.dat")),
              "the window converted after Play found no sound output")

    def test_play_stop_and_a_new_drop_with_a_sound_server(self):
        pulse = self.pulse
        pulse.start()
        step("Play: the monitor hears the rendering of the stream written")
        with self.window() as program:
            window = program.window
            tune_dat = self.convert(program, "tune", TUNE)
            long_dat = self.convert(program, "long", LONG_TUNE)
            rendering = self.render(tune_dat, "tune")
            long_length = len(self.render(long_dat, "long")) / RATE
            # The tune's line chosen: Play plays it rather than the last
            # one.
            click(window, FIRST_LINE)
            pulse.record("tune.raw")
            click(window, PLAY)
            time.sleep(len(rendering) / RATE + 0.5)
            check_recording_is(pulse.stop_recording("tune.raw"), rendering)
            self.wait_shown(program, "play", "once the tune is over")

            step("Stop ends a long tune")
            # The long tune's line, the last, chosen again.
            click(window, (FIRST_LINE[0], FIRST_LINE[1] + 16))
            pulse.record("stop.raw")
            played = time.monotonic()
            click(window, PLAY)
            self.wait_shown(program, "stop", "while the long tune plays")
            shutil.copy(os.path.join(self.work, "row.png"),
                        harness.artifact("linux-play-playing.png"))
            time.sleep(0.5)
            click(window, PLAY)
            pulse.check_ended("stop.raw", played, long_length, "Stop")

            step("a new drop ends a long tune")
            pulse.record("drop.raw")
            played = time.monotonic()
            click(window, PLAY)
            self.wait_shown(program, "stop", "while the long tune plays")
            self.convert(program, "next", b"Next:d=4,o=5,b=100:e")
            pulse.check_ended("drop.raw", played, long_length, "a drop",
                              took=0.3)
            self.wait_shown(program, "play", "after the drop")
            self.close(program)


if __name__ == "__main__":
    harness.main(__doc__, ["program", "tools"])
