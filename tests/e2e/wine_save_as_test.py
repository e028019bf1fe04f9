#!/usr/bin/python3
"""The Windows dialog's "Save as..." under Wine as a person uses it: a
dropped logo's line saved as a bitmap from the button and as a PNG from the
list's context menu, each name typed into the system's save dialog and
confirmed with Enter, then checked from the file; and a MIDI file dropped
converts.

Usage:
  wine_save_as_test.py BUILD [unittest arguments]

BUILD is the cross build folder. The screenshot of the save dialog is kept
as windows-save-as.png in the artefact folder.
"""

import os
import time
import unittest

import mido
from PIL import Image

import harness
from harness.checks import Failure, check, read, step, wait_for, write
from harness.drag import drop
from harness.fixtures import logo_pattern, one_bit_bitmap
from harness.screen import screenshot
from harness.win32 import win32_window, window_program
from harness.win32_layout import CLOSE, LIST_UNITS, SAVE_UNITS
from harness.window import click, wait_ended, xdotool
from harness.wine import wine_prefix
from harness.xserver import xvfb


def find_dialog(timeout=30):
    """The save dialog: a window titled "Save as"."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool("search", "--all", "--onlyvisible", "--name",
                        "^Save as$").stdout.split()
        if found:
            return int(found[-1])
        time.sleep(0.2)
    raise Failure("no save dialog appeared")


def type_name(dialog, name):
    """Types the file's name over the one the dialog offers, and Enter."""
    xdotool("windowactivate", "--sync", dialog)
    xdotool("windowfocus", "--sync", dialog)
    time.sleep(1)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "50", name)
    time.sleep(0.3)
    xdotool("key", "Return")


class WineSaveAsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())

    def path(self, name):
        return os.path.join(self.files, name)

    def test_save_as_from_the_button_and_the_menu_and_a_midi_drop(self):
        self.files = os.path.join(self.wine.work, "files")
        os.makedirs(self.files)
        rows = logo_pattern()
        write(self.path("pattern.bmp"), one_bit_bitmap(rows))
        with win32_window(self.wine,
                          window_program(harness.ARGS.build)) as program:
            window, layout = program.window, program.layout
            step("a picture dropped, then Save as... pressed: saved as BMP")
            drop(window, [self.path("pattern.bmp")])
            wait_for(lambda: os.path.exists(self.path("pattern.vkt")),
                     "pattern.vkt", timeout=30)
            time.sleep(0.5)
            x, y, width, height = layout.units(SAVE_UNITS)
            click(window, (x + width // 2, y + height // 2))
            dialog = find_dialog()
            time.sleep(1)
            screenshot(dialog, harness.artifact("windows-save-as.png"))
            type_name(dialog, "copy.bmp")
            wait_for(lambda: os.path.exists(self.path("copy.bmp")),
                     "copy.bmp", timeout=30)
            picture = Image.open(self.path("copy.bmp"))
            check(picture.size == (72, 14), "a bitmap of %s" %
                  (picture.size,))
            rgb = picture.convert("RGB")
            for row_y, row in enumerate(rows):
                for column, pixel in enumerate(row):
                    want = (0, 0, 0) if pixel == "1" else (255, 255, 255)
                    check(rgb.getpixel((column, row_y)) == want,
                          "pixel %d,%d" % (column, row_y))

            step("the line's context menu: saved as a PNG")
            x, y, width, height = layout.units(LIST_UNITS)
            line = (x + 40, y + 6)
            xdotool("mousemove", "--window", window, line[0], line[1],
                    "click", "3")
            time.sleep(1)
            xdotool("mousemove_relative", "20", "8", "click", "1")
            dialog = find_dialog()
            type_name(dialog, "copy.png")
            wait_for(lambda: os.path.exists(self.path("copy.png")),
                     "copy.png", timeout=30)
            picture = Image.open(self.path("copy.png"))
            check(picture.size == (72, 14), "a PNG of %s" % (picture.size,))
            check(picture.convert("RGB").getpixel((0, 0)) ==
                  ((0, 0, 0) if rows[0][0] == "1" else (255, 255, 255)),
                  "the PNG's first pixel")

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
                     "song.dat", timeout=30)
            stream = read(self.path("song.dat"))
            check(stream[:3] == b"\x02\x4a\x3a",
                  "song.dat holds no stream: %r" % stream[:8])
            click(window, layout.centre(CLOSE))
            wait_ended(program.process, "Close", 20)


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
