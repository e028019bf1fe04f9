#!/usr/bin/python3
"""End-to-end tests of the Linux window with drags as a person makes them,
and with conversions long enough to be seen.

Usage:
  linux_drag_test.py PROGRAM [unittest arguments]

PROGRAM is the window program. Each test starts the program afresh on a
private X server, with HOME and every file in a temporary folder.

The drags come from a real GTK 3 drag source carried by the pointer
(harness/gtk_drag.py): the pointer's motion, the release and the source's
ungrab reach the window's toolkit as they would from a file manager. The
long conversions stretch a sparse 32-bit picture of 12000 x 65535 pixels
that is read on one thread (harness.fixtures.long_bitmap).
"""

import os
import tempfile
import time
import unittest

import harness
from harness.checks import check, read, temporaries, wait_for, write
from harness.drag import drag, drop
from harness.fixtures import OTA_8X2, SMALL_LOGO, check_abandoned, long_drop
from harness.fltk_layout import (AUTO, CLIENT, CLOSE, GROUP_BOX,
                                 GROUP_GRAPHIC, LIST, LOGO_3210,
                                 STARTUP_GRAPHIC, STATIC, STRETCH_TO_FIT)
from harness.program import linux_window
from harness.screen import check_underlined, screenshot
from harness.window import (answer_question, centre, click, close_after_asking,
                            close_box, dark_pixels_in_indicator, press_key,
                            wait_ended)
from harness.xserver import window_manager, xvfb


class LinuxDragTest(unittest.TestCase):
    def setUp(self):
        self.enterContext(xvfb())
        work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-drag-"))
        self.files = os.path.join(work, "files")
        os.makedirs(self.files)
        self.home = work
        self.program = None

    def start(self):
        """The program, whose standard error must stay empty: X errors such
        as BadWindow from answering a drag source that is gone would show
        there. (The check runs once the program has ended.)"""
        self.addCleanup(self.check_no_errors)
        self.program = self.enterContext(
            linux_window(harness.ARGS.program, home=self.home,
                         keep_errors=True))
        return self.program.window

    def check_no_errors(self):
        errors = self.program.errors.strip() if self.program else ""
        check(not errors, "the program wrote: " + errors[-2000:])

    def path(self, name):
        return os.path.join(self.files, name)

    def click(self, box):
        # The pointer stays over the control: FLTK's idea of the widget
        # under it then is that control, which a drop must not mind.
        click(self.program.window, centre(box), away=False)

    def checked(self, box):
        return dark_pixels_in_indicator(self.program.window, box)

    def check_drags_land_everywhere(self):
        window = self.start()
        self.click(GROUP_GRAPHIC)
        self.click(STRETCH_TO_FIT)
        self.click(STRETCH_TO_FIT)
        self.click(AUTO)
        points = [
            ("static text", centre(STATIC)),
            ("group box caption", (GROUP_BOX[0] + 20, GROUP_BOX[1] + 3)),
            ("inside the group box", (GROUP_BOX[0] + 150, GROUP_BOX[1] + 60)),
            ("Auto", centre(AUTO)),
            ("Group graphic", centre(GROUP_GRAPHIC)),
            ("3210 logo", centre(LOGO_3210)),
            ("Startup graphic", centre(STARTUP_GRAPHIC)),
            ("Stretch to fit", centre(STRETCH_TO_FIT)),
            ("Close", centre(CLOSE)),
            ("background, right", (240, 60)),
            ("background, bottom left", (4, CLIENT[1] - 4)),
        ]
        for index, (where, point) in enumerate(points):
            source = self.path("p%d.VKT" % index)
            output = self.path("p%d.vkt" % index)
            write(source, SMALL_LOGO)
            # Every other source offers plain text as well, which the
            # window's toolkit then asks for first.
            status, answered = drag(window, point, [source],
                                    text=index % 2 == 1)
            check(status == 0, "a drag released over %s was refused (%d)" %
                  (where, status))
            check(answered is not None and answered < 1,
                  "the drop over %s was answered after %s s" % (where,
                                                                answered))
            wait_for(lambda: read(output) == SMALL_LOGO,
                     "the output of the drop over " + where, 10)
        # No drop pressed "Close" or changed a control.
        check(self.program.process.poll() is None, "a drop closed the window")
        check(self.checked(AUTO) >= 8, "Auto is not checked")
        check(self.checked(GROUP_GRAPHIC) == 0, "Group graphic is checked")
        check(self.checked(STRETCH_TO_FIT) == 0, "Stretch to fit is checked")

    def test_pointer_drags_over_every_control_and_the_background_convert(
            self):
        self.check_drags_land_everywhere()

    def test_pointer_drags_convert_under_a_window_manager(self):
        self.enterContext(window_manager())
        self.check_drags_land_everywhere()

    def test_a_second_drop_during_a_long_conversion(self):
        window = self.start()
        # Several pictures, so that the first drop lasts however fast one
        # is stretched.
        old = b"old"
        pictures = long_drop(self.files, 2, old)
        last = self.path("huge2.vkt")
        self.click(STRETCH_TO_FIT)
        started = time.monotonic()
        drop(window, pictures)
        check(time.monotonic() - started < 1,
              "the long drop was not taken at once")
        # The window goes on answering while it converts: a click checks
        # "Startup graphic", and a second drop is taken at once.
        self.click(STARTUP_GRAPHIC)
        wait_for(lambda: self.checked(STARTUP_GRAPHIC) >= 8,
                 "the click on Startup graphic to show", 2)
        second = self.path("second.otb")
        write(second, OTA_8X2)
        status, answered = drag(window, centre(GROUP_BOX), [second])
        check(status == 0, "the second drop was refused (%d)" % status)
        check(answered is not None and answered < 1,
              "the second drop was answered after %s s" % answered)
        check(read(last) == old,
              "the long conversion ended too soon to test anything")
        # In the order of the drops, each with the settings of its own
        # drop: the second one was made with "Startup graphic" checked.
        wait_for(lambda: read(self.path("second.vkt")) is not None,
                 "the second drop's output", 120)
        check(read(last) != old,
              "the second drop was converted before the first")
        check(read(self.path("second.vkt"))[5] == 2,
              "the second drop was not converted as a startup graphic")
        check(temporaries(self.files) == [], "temporary files were left")
        print("long conversion and second drop: %.1f s" %
              (time.monotonic() - started))

    def test_close_during_a_long_conversion(self):
        window = self.start()
        old_output = b"the output of an earlier conversion"
        pictures = long_drop(self.files, 6, old_output)
        later = self.path("later.otb")
        write(later, OTA_8X2)
        self.click(STRETCH_TO_FIT)
        status, answered = drag(window, centre(AUTO), pictures + [later])
        check(status == 0, "the long drop was refused (%d)" % status)
        check(answered is not None and answered < 1,
              "the long drop was answered after %s s" % answered)
        time.sleep(0.5)
        # Files still to convert: Close asks first; "No" keeps the window
        # converting, "Yes" closes at once.
        took = close_after_asking(
            self.program, lambda: self.click(CLOSE),
            harness.artifact("linux-close-question.png"), 5)
        check(took < 1, "Close took %.2f s to end the program" % took)
        check_abandoned(pictures, old_output)
        check(read(self.path("later.vkt")) is None,
              "a queued file was started after Close")
        check(temporaries(self.files) == [], "temporary files were left")
        print("Close during a long conversion ended it in %.2f s" % took)

    def check_ending_during_a_long_conversion(self, how, end):
        window = self.start()
        pictures = long_drop(self.files, 3, b"old")
        self.click(STRETCH_TO_FIT)
        drop(window, pictures)
        time.sleep(0.3)
        end(window)
        answer_question(self.program.process, window)
        started = time.monotonic()
        took = wait_ended(self.program.process, how, 5, started)
        check(took < 1, "%s took %.2f s to end the program" % (how, took))
        check(temporaries(self.files) == [], "temporary files were left")

    def test_escape_during_a_long_conversion(self):
        self.check_ending_during_a_long_conversion(
            "Escape", lambda window: press_key(window, "Escape"))

    def test_enter_on_close_during_a_long_conversion(self):
        # The focus goes from "Stretch to fit", the check box clicked last,
        # to "Close", the next control.
        self.check_ending_during_a_long_conversion(
            "Enter", lambda window: press_key(window, "Tab Return"))

    def test_the_close_box_during_a_long_conversion(self):
        self.check_ending_during_a_long_conversion("the close box", close_box)

    def test_enter_on_a_check_box_or_the_list_closes_nothing(self):
        window = self.start()
        # The access keys are marked in the labels.
        shot = screenshot(window, harness.artifact("linux-access-keys.png"),
                          settled=True)
        for name, (x, y, width, height) in (("Auto", AUTO),
                                            ("Stretch to fit",
                                             STRETCH_TO_FIT)):
            check_underlined(shot, (x + height, y, width - height, height),
                             name)
        self.click(STRETCH_TO_FIT)
        press_key(window, "Return")
        x, y, _, _ = LIST
        click(window, (x + 40, y + 8), away=False)
        press_key(window, "Return")
        time.sleep(0.5)
        check(self.program.process.poll() is None,
              "Enter on the check box or in the list closed the window")
        # Nothing to convert: Escape closes without asking.
        press_key(window, "Escape")
        wait_ended(self.program.process, "Escape", 5)


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
