#!/usr/bin/python3
"""Tests the Windows program under Wine with names and texts as people have
them: long paths and paths in other scripts, ringtone text saved as UTF-16,
a dropped folder with a dot in its name beside an existing output, and the
instruction line read back from a screenshot at 96 DPI.

Usage:
  wine_names_test.py BUILD_DIR [unittest arguments]

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe. The
screenshot of the instruction is kept in the artefact folder as
windows-instruction.png.
"""

import os
import unittest

import harness
from harness.checks import check, read, wait_for, write
from harness.drag import drop
from harness.fixtures import OTA_8X2, native_file
from harness.pe import manifest_settings, read_resources
from harness.screen import read_words, screenshot
from harness.win32 import win32_window, window_program
from harness.win32_layout import CONTROLS, DIALOG_WIDTH
from harness.window import press_key, wait_ended
from harness.wine import windows_length, wine_prefix
from harness.xserver import xvfb

INSTRUCTION = "Drop files in this window to convert"
TUNE = "Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10\r\n"


def exe():
    return window_program(harness.ARGS.build)


def named(folder, letter, length, ending):
    """A path in `folder` of exactly `length` characters as Wine hands it
    over: folders of 40 `letter`s, then a file name of them."""
    path = folder
    while length - windows_length(path) > 2 * 41:
        path = os.path.join(path, letter * 40)
        os.makedirs(path, exist_ok=True)
    room = length - windows_length(path) - 1 - len(ending)
    return os.path.join(path, letter * room + ending)


def output_of(path, extension):
    return os.path.splitext(path)[0] + extension


class ManifestTest(unittest.TestCase):
    def test_the_manifest_declares_long_paths(self):
        _, settings = manifest_settings(read_resources(exe()))
        check(settings.get("longPathAware") == "true",
              "the manifest does not declare long paths")


class WineNamesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        # Short, so that most of each long path is the letters under test.
        cls.wine = cls.enterClassContext(wine_prefix(prefix="bfn-"))

    def test_the_instruction_reads_whole_at_96_dpi(self):
        # At 96 DPI, with Wine's stand-in for the template's font, the line
        # at the top reads whole, up to its last word.
        self.wine.set_dpi(96)
        with win32_window(self.wine, exe()) as program:
            layout = program.layout
            check(layout.base_x == 6, "base units %d x %d: not 96 DPI" % (
                layout.base_x, layout.base_y))
            shot = harness.artifact("windows-instruction.png")
            screenshot(program.window, shot, settled=True)
            # The row of the text, from its left edge to the template's
            # right edge (the results area lies beyond it): whatever the
            # text needs of the room to its right.
            _, _, _, x, y, _, cy, _ = CONTROLS[0]
            left, top = layout.x(x), layout.y(y)
            right = layout.x(DIALOG_WIDTH)
            rect = (left - 2, top - 2, right - left + 2, layout.y(cy) + 4)
            words = read_words(shot, rect)
            print("read: %s" % " ".join(words))
            check(words == INSTRUCTION.split(),
                  "the instruction reads %r" % " ".join(words))
            press_key(program.window, "Escape")
            wait_ended(program.process, "Escape")

    def test_long_paths_other_scripts_and_a_dotted_folder(self):
        files = os.path.join(self.wine.work, "n")
        os.makedirs(files)
        # The Cyrillic and Japanese paths are longer than 259 bytes in
        # UTF-8, the last one than 259 characters; each is read whole, not
        # skipped.
        startup = native_file(2, 84, 48, 5)
        logo3210 = native_file(3, 72, 28, 3)
        cyrillic = named(files, "\u0416", 150, ".vkt")
        japanese = named(files, "\u540d", 137, ".rtx")
        long_one = named(files, "l", 300, ".vkt")
        lengths = [windows_length(p) for p in (cyrillic, japanese, long_one)]
        check(lengths == [150, 137, 300], "path lengths %s" % lengths)
        check(len(os.fsencode("Z:" + cyrillic)) > 259, "the Cyrillic path")
        write(cyrillic, startup)
        write(long_one, logo3210)
        # The tune as Notepad saves it, "Unicode", and as plain text.
        write(japanese, TUNE.encode("utf-16"))
        plain_tune = os.path.join(files, "plain.txt")
        write(plain_tune, TUNE.encode("ascii"))

        # A folder whose name has a dot beside the output it would name.
        folder = os.path.join(files, "photos.2024")
        os.mkdir(folder)
        earlier = os.path.join(files, "photos.vkt")
        write(earlier, startup)
        # The last file of the drop, whose output says the drop is done.
        marker = os.path.join(files, "last.otb")
        write(marker, OTA_8X2)

        with win32_window(self.wine, exe()) as program:
            drop(program.window, [cyrillic, japanese, long_one, plain_tune,
                                  folder, marker])
            wait_for(lambda: os.path.exists(output_of(marker, ".vkt")),
                     "the last file of the drop")

            check(read(output_of(cyrillic, ".vkt")) == startup,
                  "the 150-character Cyrillic path did not convert")
            check(read(output_of(long_one, ".vkt")) == logo3210,
                  "the 300-character path did not convert")
            plain_stream = read(output_of(plain_tune, ".dat"))
            check(plain_stream and plain_stream.startswith(b"\x02\x4a\x3a"),
                  "the plain tune gave no stream")
            check(read(output_of(japanese, ".dat")) == plain_stream,
                  "the 137-character Japanese path with a UTF-16 tune did "
                  "not give the plain tune's stream")
            check(read(earlier) == startup,
                  "the dropped folder photos.2024 replaced photos.vkt")
            check(os.path.isdir(folder) and os.listdir(folder) == [],
                  "the dropped folder changed")
            tops = {os.path.relpath(p, files).split(os.sep)[0]
                    for p in (cyrillic, japanese, long_one)}
            expected = tops | {"plain.txt", "plain.dat", "photos.2024",
                               "photos.vkt", "last.otb", "last.vkt"}
            check(set(os.listdir(files)) == expected,
                  "unexpected files: %s" % sorted(set(os.listdir(files)) ^
                                                  expected))
            press_key(program.window, "Escape")
            wait_ended(program.process, "Escape")


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
