#!/usr/bin/python3
"""Tests the Windows build: its resources and imports, and under Wine on a
private X server its unit tests and the converter window itself.

Usage:
  wine_window_test.py BUILD_DIR [unittest arguments]

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe and
tests/brassfinch_tests.exe. Screenshots are kept in the artefact folder:
windows-window.png (the dialog as it opens), windows-results.png (the
preview and the list after a drop) and windows-results-progress.png (the
progress line during a long conversion). The unit tests find their data by
absolute path on drive Z:.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from harness.checks import check, read, step, wait_for, write
from harness.drag import drop
from harness.fixtures import (OTA_8X2, OTA_8X2_AUTO, logo_pattern,
                              long_bitmap, native_file, one_bit_bitmap)
from harness.pe import (RT_DIALOG, check_imports, manifest_settings,
                        parse_dialog, read_resources)
from harness.screen import (check_frame_kept, check_lines_shown,
                            check_logo_shown, check_underlined, picture_rows,
                            check_progress_seen, crop, read_lines, screenshot,
                            shows_lines, shows_logo_of, watch_lines)
from harness.win32 import win32_window, window_program
from harness.win32_layout import (AUTO, CLOSE, CONTROLS, DIALOG_HEIGHT,
                                  DIALOG_ID, DIALOG_WIDTH, ENGLISH_UK,
                                  GROUP_GRAPHIC, LIST_UNITS, LOGO_3210,
                                  PROGRESS_UNITS, STARTUP_GRAPHIC,
                                  STRETCH_TO_FIT, WS_CHILD, WS_VISIBLE)
from harness.window import (TITLE, click, close_box, close_box_until_ended,
                            find_window, press_key, wait_ended, window_size,
                            xdotool)
from harness.wine import windows_length, wine_prefix
from harness.xserver import xvfb



def exe():
    return window_program(harness.ARGS.build)


class ProgramFileTest(unittest.TestCase):
    def test_dialog_template_and_manifest(self):
        entries = read_resources(exe())
        check((RT_DIALOG, DIALOG_ID) in entries, "no dialog 101")
        language, data = entries[(RT_DIALOG, DIALOG_ID)]
        check(language == ENGLISH_UK, "dialog language 0x%04x" % language)
        dialog = parse_dialog(data)
        expected = {"ex_style": 0x10, "style": 0x80C808C0,
                    "rect": (0, 0, DIALOG_WIDTH, DIALOG_HEIGHT), "menu": "",
                    "class": "", "title": TITLE,
                    "font": (8, 400, 0, 1, "MS Sans Serif")}
        for key, value in expected.items():
            check(dialog[key] == value,
                  "dialog %s is %r, not %r" % (key, dialog[key], value))
        check(len(dialog["controls"]) == len(CONTROLS),
              "%d controls" % len(dialog["controls"]))
        for got, want in zip(dialog["controls"], CONTROLS):
            want = want[:7] + (WS_CHILD | WS_VISIBLE | want[7], 0)
            check(got == want, "control %r, not %r" % (got, want))

        manifest, settings = manifest_settings(entries)
        check(settings.get("activeCodePage") == "UTF-8",
              "the manifest does not set the UTF-8 code page")
        check(settings.get("dpiAware") == "true",
              "the manifest does not declare DPI awareness")
        controls = [e.attrib for e in manifest.iter()
                    if e.tag.endswith("assemblyIdentity") and
                    e.attrib.get("name") == "Microsoft.Windows.Common-Controls"]
        check(controls and controls[0].get("version") == "6.0.0.0",
              "the manifest does not ask for common controls 6")

    def test_programs_import_only_system_dlls(self):
        check_imports(exe())
        check_imports(os.path.join(harness.ARGS.build, "tests",
                                        "brassfinch_tests.exe"))


class WineTest(unittest.TestCase):
    """One X server and one Wine prefix for all the tests."""

    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        started = time.monotonic()
        cls.wine = cls.enterClassContext(wine_prefix())
        print("prefix ready in %.1f s" % (time.monotonic() - started))

    def setUp(self):
        self.files = self.enterContext(
            tempfile.TemporaryDirectory(prefix="files-", dir=self.wine.work))

    def path(self, *names):
        return os.path.join(self.files, *names)

    def window(self):
        return win32_window(self.wine, exe())

    def test_unit_tests_as_a_windows_program(self):
        started = time.monotonic()
        result = self.wine.run(
            os.path.join(harness.ARGS.build, "tests", "brassfinch_tests.exe"),
            "--gtest_brief=1", capture_output=True, text=True, timeout=600,
            cwd=harness.ROOT)
        sys.stdout.write(result.stdout[-4000:])
        check(result.returncode == 0,
              "the unit tests failed (%d)" % result.returncode)
        print("unit tests in %.1f s" % (time.monotonic() - started))

    def test_window_opens_and_its_controls_click(self):
        with self.window() as program:
            window, layout = program.window, program.layout
            width, height = window_size(window)
            print("%d x %d pixels, base units %d x %d" % (
                width, height, layout.base_x, layout.base_y))
            before = screenshot(window, harness.artifact("windows-window.png"),
                                settled=True)
            check(before.size == (width, height),
                  "screenshot of another size")

            # "Auto" starts checked, the rest unchecked; clicks move the
            # check and toggle the box, and convert nothing.
            radios = (AUTO, GROUP_GRAPHIC, LOGO_3210, STARTUP_GRAPHIC)
            boxes = radios + (STRETCH_TO_FIT,)
            look = {i: crop(before, layout.indicator(i)) for i in boxes}
            checked, unchecked = look[AUTO], look[GROUP_GRAPHIC]
            check(checked != unchecked, "Auto is not drawn checked")
            check(look[LOGO_3210] == unchecked and
                  look[STARTUP_GRAPHIC] == unchecked,
                  "more than one radio button drawn checked")
            click(window, layout.centre(STARTUP_GRAPHIC))
            click(window, layout.centre(STRETCH_TO_FIT))
            after = screenshot(window, os.path.join(self.wine.work,
                                                    "clicked.png"),
                               settled=True)
            now = {i: crop(after, layout.indicator(i)) for i in boxes}
            check(now[STARTUP_GRAPHIC] == checked,
                  "Startup graphic not checked by its click")
            check(all(now[i] == unchecked
                      for i in (AUTO, GROUP_GRAPHIC, LOGO_3210)),
                  "clicking Startup graphic left another radio button "
                  "checked")
            check(now[STRETCH_TO_FIT] != look[STRETCH_TO_FIT],
                  "Stretch to fit did not toggle")
            check(os.listdir(self.files) == [], "a click wrote files")

            click(window, layout.centre(CLOSE))
            wait_ended(program.process, "Close")

    def test_a_drop_of_several_files_converts_them_in_order(self):
        logo3210 = native_file(3, 72, 28, 3)
        startup = native_file(2, 84, 48, 5)
        unicode_name = "\u00dcn\u00efc\u00f6d\u00e9 \u540d\u524d"
        sources = {
            "e.otb": OTA_8X2,  # the first
            "c.vkt": logo3210,  # read, and already up to date
            "a.zzz": b"no loader",  # gives nothing: nothing written
            unicode_name + ".vkt": startup,  # read only under UTF-8
            "b.jpg": b"\xff\xd8\xff",  # cut short: nothing written
            "noext": b"ignored",
            "d.otb": OTA_8X2,  # the last: its output ends the drop
        }
        for name, data in sources.items():
            write(self.path(name), data)
        os.mkdir(self.path("folder"))  # ignored too: no "."
        order = ["e.otb", "c.vkt", "a.zzz", unicode_name + ".vkt", "b.jpg",
                 "noext", "folder", "d.otb"]
        outputs = ["e.vkt", "d.vkt"]

        def written(name):
            path = self.path(name)
            return os.path.exists(path) and os.stat(path).st_mtime > 1e9 + 1

        with self.window() as program:
            started = time.monotonic()
            drop(program.window, [self.path(name) for name in order])
            # The files of a drop are taken in turn: once the last is
            # written, all are.
            wait_for(lambda: written(outputs[-1]), "the last output")
            print("converted in %.2f s" % (time.monotonic() - started))
            for name in outputs:
                check(written(name), name + " was not written")
                check(read(self.path(name)) == OTA_8X2_AUTO,
                      name + " does not hold its OTA bitmap")
            # Native files that read as they are: up to date, untouched.
            for name, data in (("c.vkt", logo3210),
                               (unicode_name + ".vkt", startup)):
                check(read(self.path(name)) == data and not written(name),
                      name + " changed in its round trip")
            for name in ("a.vkt", "b.vkt"):
                check(not os.path.exists(self.path(name)),
                      name + " was written from a file that gives nothing")
            times = [os.stat(self.path(name)).st_mtime_ns
                     for name in outputs]
            check(times == sorted(times),
                  "not converted in the order dropped: " +
                  ", ".join("%s %d" % pair for pair in zip(outputs, times)))
            check(sorted(os.listdir(self.files)) ==
                  sorted(set(sources) | set(outputs) | {"folder"}),
                  "unexpected files: %s" % sorted(os.listdir(self.files)))

            step("paths around 259 characters, dropped over a control")
            long_dir = self.path("long")
            os.mkdir(long_dir)
            room = 259 - windows_length(long_dir + "/")
            check(64 <= room <= 249, "a temporary folder of an unusual length")
            fits = "f" * (room - 4) + ".otb"  # 259 characters in all
            # Past what a 260-byte buffer holds, and each would still name
            # a file if cut to 259 bytes: 260 characters, and fewer
            # characters than that but more bytes. Both are read whole.
            too_long = "t" * (room - 3) + ".otb"
            too_wide = "\u00e9" * 20 + "z" * (room - 38) + ".otb"
            check(windows_length(os.path.join(long_dir, fits)) == 259,
                  "length")
            check(windows_length(os.path.join(long_dir, too_long)) == 260,
                  "length")
            wide_path = os.path.join(long_dir, too_wide)
            check(windows_length(wide_path) < 259 <
                  len(os.fsencode(wide_path)) + 2, "the wide name")
            for name in (fits, too_long, too_wide):
                write(os.path.join(long_dir, name), OTA_8X2)
            write(os.path.join(long_dir, "last.otb"), OTA_8X2)
            drop(program.window, [os.path.join(long_dir, name) for name in
                                  (too_long, too_wide, fits, "last.otb")],
                 at=program.layout.centre(CLOSE))
            wait_for(lambda: os.path.exists(os.path.join(long_dir,
                                                         "last.vkt")),
                     "the last file of the drop")
            outputs = {name[:name.rindex(".")] + ".vkt"
                       for name in (fits, too_long, too_wide)}
            for name in outputs:
                check(read(os.path.join(long_dir, name)) == OTA_8X2_AUTO,
                      "%d characters: not converted" % windows_length(
                          os.path.join(long_dir, name)))
            expected = outputs | {fits, too_long, too_wide, "last.otb",
                                  "last.vkt"}
            check(set(os.listdir(long_dir)) == expected,
                  "unexpected files: %s" % sorted(set(os.listdir(long_dir)) ^
                                                  expected))

    def test_look_alikes_and_one_name_in_two_cases(self):
        # Files that are not what their names say, beside good outputs set
        # an hour back; then two files whose names differ only in case,
        # which Windows takes for one output name.
        look_alikes = {
            "notes.otb": (b"Notes: slides\n", "notes.vkt"),
            "png.otb": (b"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", "png.vkt"),
            "meeting.txt": (b"Agenda: budget\nTime: 10:00\n", "meeting.dat"),
            "header.txt": (b"Tune:d=4,o=5,b=100:", "header.dat"),
            "cut.rtx": (bytes.fromhex("024a3a5151d5b994"), "cut.dat"),
        }
        older = b"x" * 5000
        hour_ago = time.time() - 3600
        for name, (data, output) in look_alikes.items():
            write(self.path(name), data)
            write(self.path(output), older)
            os.utime(self.path(output), (hour_ago, hour_ago))
        times = {output: os.stat(self.path(output)).st_mtime_ns
                 for _, output in look_alikes.values()}
        for name in ("pic.otb", "PIC.OTB", "last.otb"):
            write(self.path(name), OTA_8X2)
        with self.window() as program:
            drop(program.window, [self.path(name) for name in
                                  list(look_alikes) + ["pic.otb", "PIC.OTB",
                                                       "last.otb"]])
            wait_for(lambda: os.path.exists(self.path("last.vkt")),
                     "the last file of the drop")
        for output, mtime in times.items():
            check(read(self.path(output)) == older and
                  os.stat(self.path(output)).st_mtime_ns == mtime,
                  output + " was touched by a file that gives nothing")
        for name in ("pic.vkt", "PIC (2).vkt"):
            check(read(self.path(name)) == OTA_8X2_AUTO,
                  name + " does not hold its OTA bitmap")
        expected = (set(look_alikes) | set(times) |
                    {"pic.otb", "PIC.OTB", "last.otb", "pic.vkt",
                     "PIC (2).vkt", "last.vkt"})
        check(set(os.listdir(self.files)) == expected,
              "unexpected files: %s" % sorted(set(os.listdir(self.files)) ^
                                              expected))

    def test_png_and_gif_through_the_imaging_component(self):
        # With "Startup graphic" and "Stretch to fit", a black 20 x 10
        # picture fills the whole 84 x 48 logo.
        names = ("black-png.png", "black-gif.GIF")
        for name in names:
            subprocess.run(["convert", "-size", "20x10", "xc:black",
                            self.path(name)], check=True)
        with self.window() as program:
            click(program.window, program.layout.centre(STARTUP_GRAPHIC))
            click(program.window, program.layout.centre(STRETCH_TO_FIT))
            drop(program.window, [self.path(name) for name in names])
            wait_for(lambda: os.path.exists(self.path("black-gif.vkt")),
                     "the last picture's output")
        black = b"VKT \x01" + bytes([2, 0, 84, 48, 1]) + (b"\xff" * 10 +
                                                          b"\xf0") * 48
        for name in ("black-png.vkt", "black-gif.vkt"):
            check(read(self.path(name)) == black,
                  name + " is not a black startup graphic")

    def test_results_area_shows_the_logo_the_lines_and_progress(self):
        rows = logo_pattern()
        write(self.path("pattern.bmp"), one_bit_bitmap(rows))
        broken = b"VKT \x01\x00\x00\x48"
        write(self.path("broken.vkt"), broken)
        write(self.path("melody.txt"), b"Melody:d=4,o=5,b=100:c,d,e,f,g")
        with self.window() as program:
            window, layout = program.window, program.layout
            # The picture last, so that its logo is the one previewed.
            drop(window, [self.path(name) for name in
                          ("broken.vkt", "melody.txt", "pattern.bmp")])
            wait_for(lambda: os.path.exists(self.path("pattern.vkt")),
                     "pattern.vkt")
            expected = [
                ("broken", "not", "converted", "cut", "short", "kept"),
                ("melody", "written", "5 notes", "bytes"),
                ("pattern", "written", "network", "logo"),
            ]
            list_rect = layout.units(LIST_UNITS)
            image = screenshot(
                window, harness.artifact("windows-results.png"),
                lambda image: shows_logo_of(rows)(image) and shows_lines(
                    list_rect, expected)(image))
            zoom = check_logo_shown(image, rows)
            print("the logo at zoom %d" % zoom)
            check_lines_shown(read_lines(image, list_rect), expected)
            check(read(self.path("broken.vkt")) == broken,
                  "the broken logo was replaced")

            step("a picture that takes seconds to stretch: the progress "
                 "line while it converts")
            progress = layout.units(PROGRESS_UNITS)
            big = self.path("big.bmp")
            long_bitmap(big)
            click(window, layout.centre(STRETCH_TO_FIT))
            drop(window, [big])
            output = self.path("big.vkt")
            seen = watch_lines(
                window, progress, lambda: os.path.exists(output),
                harness.artifact("windows-results-progress.png"),
                self.wine.work)
            wait_for(lambda: os.path.exists(output), "big.vkt", timeout=60)
            print("progress seen: %s" % seen[:3])
            check_progress_seen(seen)

    def test_access_keys_and_enter_on_a_check_box(self):
        with self.window() as program:
            window, layout = program.window, program.layout
            # The access keys are marked in the labels from the start.
            shot = screenshot(window,
                              harness.artifact("windows-access-keys.png"),
                              settled=True)
            x, y, width, height = layout.rect(STRETCH_TO_FIT)
            check_underlined(shot, (x + height, y, width - height, height),
                             "Stretch to fit")
            picture = self.path("picture.bmp")
            write(picture, one_bit_bitmap(logo_pattern()))
            press_key(window, "alt+g alt+u alt+f")
            # "Stretch to fit" has the focus now: Enter presses nothing.
            press_key(window, "Return")
            time.sleep(0.5)
            check(program.process.poll() is None,
                  "Enter on the check box closed the window")
            drop(window, [picture])
            output = self.path("picture.vkt")
            wait_for(lambda: os.path.exists(output), "picture.vkt")
            data = read(output)
            # A startup graphic of 84 x 48, the 72 x 14 picture stretched
            # over it: rows below its own 14 have pixels on.
            check(data[5] == 2 and data[7:9] == b"\x54\x30" and
                  any(data[10 + 20 * 11:]),
                  "the keys' settings did not reach the drop: header %r" %
                  data[:10])
            # Nothing left to convert: Alt+C closes without asking.
            press_key(window, "alt+c")
            wait_ended(program.process, "Alt+C")

    def test_escape_enter_and_the_close_box_end_it_with_0(self):
        # Wine keeps a closed window up for 2 s when no window manager
        # takes it down, so the three ways out run side by side.
        endings = []
        for how in ("Escape", "Enter", "the close box"):
            # One at a time: a window that appears takes the focus.
            process = self.wine.start(exe())
            window = find_window(process)
            endings.append((how, process, window))
            if how == "the close box":
                close_box(window)
            elif how == "Escape":
                press_key(window, "Escape")
            else:
                # The focus starts on "Auto", where Enter presses nothing;
                # Tab goes on to "Stretch to fit", then to "Close".
                press_key(window, "Return Tab Tab Return")
        for how, process, window in endings:
            if how == "the close box":
                close_box_until_ended(process, window)
            wait_ended(process, how)


class WineSmallScreenTest(unittest.TestCase):
    """The window on a 1024 x 768 screen at 96 and at 192 DPI: all on the
    screen, the largest logo in the preview at zoom 2 or more, and a line
    far longer than the list drawn inside its frame."""

    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb(screen="1024x768x24"))
        cls.wine = cls.enterClassContext(wine_prefix())

    def test_fits_shows_the_largest_logo_and_clips_lines(self):
        for dpi in (96, 192):
            with self.subTest(dpi=dpi):
                self.check_at(dpi)

    def check_at(self, dpi):
        self.wine.set_dpi(dpi)
        files = self.enterContext(
            tempfile.TemporaryDirectory(prefix="files-", dir=self.wine.work))
        rows = picture_rows(84, 48)
        picture = os.path.join(files, "big-logo.bmp")
        write(picture, one_bit_bitmap(rows))
        long_name = os.path.join(files, "a-long-name-" * 12 + "end.otb")
        write(long_name, OTA_8X2)
        with win32_window(self.wine, exe()) as program:
            window, layout = program.window, program.layout
            values = dict(line.split("=", 1) for line in xdotool(
                "getwindowgeometry", "--shell", window).stdout.split())
            x, y, width, height = (int(values[k]) for k in
                                   ("X", "Y", "WIDTH", "HEIGHT"))
            print("%d DPI: the window %d x %d at %d, %d, base units %d x %d"
                  % (dpi, width, height, x, y, layout.base_x, layout.base_y))
            check(x >= 0 and y >= 0 and x + width <= 1024 and
                  y + height <= 768,
                  "the window %d x %d at %d, %d is not all on the screen" %
                  (width, height, x, y))
            before = screenshot(window, os.path.join(files, "before.png"),
                                settled=True)
            press_key(window, "alt+u")
            drop(window, [long_name, picture])
            wait_for(lambda: os.path.exists(
                os.path.join(files, "big-logo.vkt")), "big-logo.vkt")
            after = screenshot(
                window, harness.artifact("windows-%ddpi-1024x768.png" % dpi),
                shows_logo_of(rows), settled=True)
            zoom = check_logo_shown(after, rows)
            print("the 84 x 48 logo at zoom %d" % zoom)
            check_frame_kept(before, after,
                             layout.right_edge_units(LIST_UNITS), "the list")
            press_key(window, "alt+c")
            wait_ended(program.process, "Alt+C")


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
