#!/usr/bin/python3
"""End-to-end tests of the Linux window with drags as a person makes them,
and with conversions long enough to be seen.

Usage:
  linux_drag_tests.py PROGRAM

PROGRAM is the window program. Needs DISPLAY naming an X server that
nothing else uses, xdotool on PATH, and /usr/bin/python3 with python3-gi,
GTK 3 and python3-xlib. Each check starts the program afresh, with HOME and
every file in a temporary folder. Exit status 0 when every check passed.

The drags come from a real GTK 3 drag source carried by the pointer
(gtk_drag.py): the pointer's motion, the release and the source's ungrab
reach the window's toolkit as they would from a file manager. The long
conversions stretch a sparse 8-bit picture of 65535 x 65535 pixels.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

from long_jobs import sparse_bitmap, start_window_manager, temporaries

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Brassfinch file converter"
CLIENT = (281, 172)

# Where the controls are, in client pixels: x, y, width, height.
STATIC = (15, 8, 165, 13)
GROUP_BOX = (15, 33, 165, 121)
AUTO = (38, 57, 46, 16)
GROUP_GRAPHIC = (38, 73, 91, 16)
LOGO_3210 = (38, 89, 70, 17)
STARTUP_GRAPHIC = (38, 106, 96, 16)
STRETCH_TO_FIT = (38, 130, 81, 16)
CLOSE = (195, 130, 75, 23)

# A blank network logo at the size of a new canvas.
BLANK_LOGO = b"VKT \x01\x00\x00\x54\x30\x01" + bytes(48 * 11)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def centre(box):
    return box[0] + box[2] // 2, box[1] + box[3] // 2


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def wait_for(condition, what, timeout):
    deadline = time.monotonic() + timeout
    while not condition():
        check(time.monotonic() < deadline, "timed out waiting for " + what)
        time.sleep(0.02)


class Program:
    """One run of the window program, in a folder of its own."""

    def __init__(self, exe, work):
        self.work = work
        self.files = os.path.join(work, "files")
        os.makedirs(self.files)
        env = dict(os.environ, HOME=work)
        self.process = subprocess.Popen([exe], env=env,
                                        stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.window = self.find_window()
        self.x = xdisplay.Display()

    def find_window(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            check(self.process.poll() is None, "the program ended at start")
            # The search aborts with BadWindow while windows come and go.
            found = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid",
                 str(self.process.pid), "--name", "^%s$" % TITLE],
                capture_output=True, text=True).stdout.split()
            if found:
                return int(found[0])
            time.sleep(0.02)
        raise Failure("the window did not appear")

    def path(self, name):
        return os.path.join(self.files, name)

    def click(self, box):
        x, y = centre(box)
        subprocess.run(["xdotool", "mousemove", "--window", str(self.window),
                        str(x), str(y), "click", "1"], check=True)

    def drag(self, point, paths, text=False):
        """Drags the files with the pointer and releases them at `point`;
        returns the drag source's exit status and the time the window took
        to answer. With `text` the source offers bare paths as plain text
        too, as file managers do."""
        args = ["/usr/bin/python3", os.path.join(HERE, "gtk_drag.py")]
        if text:
            args.append("--text")
        args += [str(self.window), str(point[0]), str(point[1])] + paths
        source = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        out, _ = source.communicate(timeout=60)
        answered = re.search(r"answered after ([0-9.]+) s", out or "")
        return source.returncode, float(answered.group(1)) if answered else None

    def drop(self, paths):
        """A drop straight through the protocol: no pointer is moved."""
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "xdnd_drop.py"),
                        str(self.window)] + paths, check=True, timeout=30)

    def dark_pixels_in_indicator(self, box):
        """How many of the 5 x 5 pixels at the centre of a radio button's
        or check box's indicator are dark."""
        window = self.x.create_resource_object("window", self.window)
        cx = box[0] + 2 + 5
        cy = box[1] + (box[3] - 11) // 2 + 5
        image = window.get_image(cx - 2, cy - 2, 5, 5, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        dark = 0
        for i in range(0, len(data), 4):
            blue, green, red = data[i], data[i + 1], data[i + 2]
            dark += red + green + blue < 3 * 160
        return dark

    def wait_ended(self, timeout, started):
        """The exit status, and how long since `started` it took to end;
        fails when the program is still running after `timeout` seconds."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs %.1f s later" % timeout)
        return status, time.monotonic() - started

    def close(self):
        self.x.close()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        errors = self.process.stderr.read().decode(errors="replace")
        self.process.stderr.close()
        return errors


def check_drags_land_everywhere(program):
    # Clicks first, which leave the pointer, and FLTK's idea of the widget
    # under it, over a control.
    program.click(GROUP_GRAPHIC)
    program.click(STRETCH_TO_FIT)
    program.click(STRETCH_TO_FIT)
    program.click(AUTO)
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
        source = program.path("p%d.zz" % index)
        output = program.path("p%d.vkt" % index)
        write(source, b"x")
        # Every other source offers plain text as well, which the window's
        # toolkit then asks for first.
        status, answered = program.drag(point, [source], text=index % 2 == 1)
        check(status == 0, "a drag released over %s was refused (%d)" %
              (where, status))
        check(answered is not None and answered < 1,
              "the drop over %s was answered after %s s" % (where, answered))
        wait_for(lambda: read(output) == BLANK_LOGO,
                 "the output of the drop over " + where, 10)
    # No drop pressed "Close" or changed a control.
    check(program.process.poll() is None, "a drop closed the window")
    check(program.dark_pixels_in_indicator(AUTO) >= 8, "Auto is not checked")
    check(program.dark_pixels_in_indicator(GROUP_GRAPHIC) == 0,
          "Group graphic is checked")
    check(program.dark_pixels_in_indicator(STRETCH_TO_FIT) == 0,
          "Stretch to fit is checked")


def check_second_drop_during_a_long_conversion(program):
    huge = program.path("huge.bmp")
    sparse_bitmap(huge)
    program.click(STRETCH_TO_FIT)
    started = time.monotonic()
    program.drop([huge])
    check(time.monotonic() - started < 1, "the long drop was not taken at once")
    # The window goes on answering while it converts: a click checks
    # "Startup graphic", and a second drop is taken at once.
    program.click(STARTUP_GRAPHIC)
    wait_for(lambda: program.dark_pixels_in_indicator(STARTUP_GRAPHIC) >= 8,
             "the click on Startup graphic to show", 2)
    second = program.path("second.otb")
    write(second, bytes([0x00, 8, 2, 1, 0xA5, 0x5A]))
    status, answered = program.drag(centre(GROUP_BOX), [second])
    check(status == 0, "the second drop was refused (%d)" % status)
    check(answered is not None and answered < 1,
          "the second drop was answered after %s s" % answered)
    check(read(program.path("huge.vkt")) is None,
          "the long conversion ended too soon to test anything")
    # In the order of the drops, each with the settings of its own drop:
    # the second one was made with "Startup graphic" checked.
    wait_for(lambda: read(program.path("second.vkt")) is not None,
             "the second drop's output", 120)
    check(read(program.path("huge.vkt")) is not None,
          "the second drop was converted before the first")
    check(read(program.path("second.vkt"))[5] == 2,
          "the second drop was not converted as a startup graphic")
    check(temporaries(program.files) == [], "temporary files were left")
    print("long conversion and second drop: %.1f s" %
          (time.monotonic() - started))


def check_close_during_a_long_conversion(program):
    huge = program.path("huge.bmp")
    sparse_bitmap(huge)
    old_output = b"the output of an earlier conversion"
    write(program.path("huge.vkt"), old_output)
    later = program.path("later.otb")
    write(later, bytes([0x00, 8, 2, 1, 0xA5, 0x5A]))
    program.click(STRETCH_TO_FIT)
    status, answered = program.drag(centre(AUTO), [huge, later])
    check(status == 0, "the long drop was refused (%d)" % status)
    check(answered is not None and answered < 1,
          "the long drop was answered after %s s" % answered)
    time.sleep(0.5)
    started = time.monotonic()
    program.click(CLOSE)
    status, took = program.wait_ended(5, started)
    check(status == 0, "Close ended the program with status %d" % status)
    check(took < 1, "Close took %.2f s to end the program" % took)
    check(read(program.path("huge.vkt")) == old_output,
          "the abandoned file's old output changed")
    check(read(program.path("later.vkt")) is None,
          "a queued file was started after Close")
    check(temporaries(program.files) == [], "temporary files were left")
    print("Close during a long conversion ended it in %.2f s" % took)


def check_other_endings_during_a_long_conversion(program, key):
    huge = program.path("huge.bmp")
    sparse_bitmap(huge)
    program.click(STRETCH_TO_FIT)
    program.drop([huge])
    time.sleep(0.3)
    started = time.monotonic()
    if key:
        subprocess.run(["xdotool", "windowfocus", "--sync",
                        str(program.window)], check=True, timeout=5)
        subprocess.run(["xdotool", "key", key], check=True)
    else:
        x = program.x
        window = x.create_resource_object("window", program.window)
        protocols = x.intern_atom("WM_PROTOCOLS")
        delete = x.intern_atom("WM_DELETE_WINDOW")
        window.send_event(xevent.ClientMessage(
            window=window, client_type=protocols,
            data=(32, [delete, X.CurrentTime, 0, 0, 0])), event_mask=0)
        x.flush()
    status, took = program.wait_ended(5, started)
    how = key or "the close box"
    check(status == 0, "%s ended the program with status %d" % (how, status))
    check(took < 1, "%s took %.2f s to end the program" % (how, took))
    check(temporaries(program.files) == [], "temporary files were left")


class WindowManager:
    """twm on the test's display for the length of one check."""

    def __init__(self, work):
        self.process = start_window_manager(work, dict(os.environ))
        check(self.process, "twm did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait()


CHECKS = [
    ("pointer drags over every control and the background convert",
     check_drags_land_everywhere),
    ("the same under a window manager", "wm"),
    ("a second drop during a long conversion",
     check_second_drop_during_a_long_conversion),
    ("Close during a long conversion", check_close_during_a_long_conversion),
    ("Escape during a long conversion",
     lambda p: check_other_endings_during_a_long_conversion(p, "Escape")),
    ("Enter during a long conversion",
     lambda p: check_other_endings_during_a_long_conversion(p, "Return")),
    ("the close box during a long conversion",
     lambda p: check_other_endings_during_a_long_conversion(p, None)),
]


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    exe = os.path.abspath(argv[0])
    failed = 0
    for name, run in CHECKS:
        work = tempfile.mkdtemp(prefix="brassfinch-drag-")
        program = None
        manager = None
        started = time.monotonic()
        problem = None
        try:
            if run == "wm":
                manager = WindowManager(work)
                run = check_drags_land_everywhere
            program = Program(exe, work)
            run(program)
        except (Failure, subprocess.SubprocessError, OSError) as error:
            problem = str(error)
        finally:
            if program:
                # Nothing is reported on the terminal; X errors such as
                # BadWindow from answering a drag source that is gone would
                # be.
                errors = program.close().strip()
                if errors and not problem:
                    problem = "the program wrote: " + errors[-2000:]
            if manager:
                manager.stop()
            shutil.rmtree(work, ignore_errors=True)
        if problem:
            failed += 1
            print("FAIL %s: %s" % (name, problem), flush=True)
        else:
            print("ok   %s (%.1f s)" % (name, time.monotonic() - started),
                  flush=True)
    print("%d of %d drag checks passed" % (len(CHECKS) - failed, len(CHECKS)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
