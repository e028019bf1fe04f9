#!/usr/bin/python3
"""The Linux window's "Save as..." as a person uses it: a dropped logo's line
saved as a PNG from the button and as an OTA bitmap from the list's context
menu, each name typed into the system's save dialog and confirmed with
Enter, then checked from the file; and a MIDI file dropped converts.

Usage:
  linux_save_as_test.py PROGRAM [unittest arguments]

PROGRAM is the built window program. The screenshot of the save dialog is
kept as linux-save-as.png in the artefact folder.
"""

import os
import tempfile
import time
import unittest

import mido
from PIL import Image

import harness
from harness.checks import Failure, check, read, step, wait_for, write
from harness.drag import drop
from harness.fixtures import logo_pattern, one_bit_bitmap
from harness.fltk_layout import FIRST_LINE, SAVE_AS
from harness.program import linux_window
from harness.screen import screenshot
from harness.window import centre, click, press_key, wait_ended, xdotool
from harness.xserver import xvfb


def find_dialog(pid, timeout=20):
    """The save dialog the program opened: a window of its own titled
    "Save as"."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool("search", "--all", "--onlyvisible", "--pid", pid,
                        "--name", "^Save as$").stdout.split()
        if found:
            return int(found[-1])
        time.sleep(0.1)
    raise Failure("no save dialog appeared")


def type_name(dialog, name):
    """Types the file's name over the one the dialog offers, and Enter."""
    xdotool("windowactivate", "--sync", dialog)
    xdotool("windowfocus", "--sync", dialog)
    time.sleep(0.5)
    xdotool("key", "--window", dialog, "ctrl+a")
    xdotool("type", "--window", dialog, "--delay", "30", name)
    time.sleep(0.2)
    xdotool("key", "--window", dialog, "Return")


class LinuxSaveAsTest(unittest.TestCase):
    def setUp(self):
        self.enterContext(xvfb())
        work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-save-as-"))
        self.home = os.path.join(work, "home")
        self.files = os.path.join(work, "files")
        os.makedirs(self.home)
        os.makedirs(self.files)
        self.rows = logo_pattern()
        write(self.path("pattern.bmp"), one_bit_bitmap(self.rows))

    def path(self, name):
        return os.path.join(self.files, name)

    def check_pixels(self, image):
        check(image.size == (72, 14), "a picture of %s" % (image.size,))
        rgb = image.convert("RGB")
        for y, row in enumerate(self.rows):
            for x, pixel in enumerate(row):
                want = (0, 0, 0) if pixel == "1" else (255, 255, 255)
                check(rgb.getpixel((x, y)) == want,
                      "pixel %d,%d is %s" % (x, y, rgb.getpixel((x, y))))

    def test_save_as_from_the_button_and_the_menu_and_a_midi_drop(self):
        with linux_window(harness.ARGS.program, home=self.home,
                          env=dict(os.environ, LC_ALL="C.UTF-8")) as program:
            window = program.window
            step("a picture dropped, then Save as... pressed: saved as PNG")
            drop(window, [self.path("pattern.bmp")])
            wait_for(lambda: os.path.exists(self.path("pattern.vkt")),
                     "pattern.vkt")
            time.sleep(0.5)
            click(window, centre(SAVE_AS))
            dialog = find_dialog(program.process.pid)
            time.sleep(1)
            screenshot(dialog, harness.artifact("linux-save-as.png"))
            type_name(dialog, "copy.png")
            wait_for(lambda: os.path.exists(self.path("copy.png")),
                     "copy.png", timeout=20)
            self.check_pixels(Image.open(self.path("copy.png")))

            step("the line's context menu: saved as an OTA bitmap")
            click(window, FIRST_LINE)
            time.sleep(0.3)
            xdotool("mousemove", "--window", window, FIRST_LINE[0],
                    FIRST_LINE[1], "click", "3")
            time.sleep(0.5)
            # The menu opens at the pointer; its one item is just below.
            xdotool("mousemove_relative", "20", "10", "click", "1")
            dialog = find_dialog(program.process.pid)
            type_name(dialog, "copy.otb")
            wait_for(lambda: os.path.exists(self.path("copy.otb")),
                     "copy.otb", timeout=20)
            otb = read(self.path("copy.otb"))
            check(otb[:4] == bytes([0, 72, 14, 1]) and len(otb) == 4 + 14 * 9,
                  "copy.otb holds %r" % otb[:8])
            for y, row in enumerate(self.rows):
                for x, pixel in enumerate(row):
                    bit = otb[4 + 9 * y + x // 8] >> (7 - x % 8) & 1
                    check(bit == (pixel == "1"),
                          "copy.otb pixel %d,%d" % (x, y))

            step("a MIDI file dropped: converted to a ringtone stream")
            song = mido.MidiFile(type=0, ticks_per_beat=480)
            track = mido.MidiTrack()
            for key in (60, 64, 67):
                track.append(mido.Message("note_on", note=key, velocity=90))
                track.append(mido.Message("note_off", note=key, time=480))
            song.tracks.append(track)
            song.save(self.path("song.mid"))
            drop(window, [self.path("song.mid")])
            wait_for(lambda: os.path.exists(self.path("song.dat")),
                     "song.dat")
            stream = read(self.path("song.dat"))
            check(stream[:3] == b"\x02\x4a\x3a" and stream[-2:] == b"\x00\x01",
                  "song.dat holds no stream: %r" % stream[:8])
            press_key(window, "Escape")
            wait_ended(program.process, "Escape", 10)


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
