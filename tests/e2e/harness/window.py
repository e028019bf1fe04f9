"""A program's top-level window on the test's X server: found by its
process and title, clicked, sent keys and asked to close, as a person or a
window manager does. Controls are not X windows in either program, so
clicks go by position in the client area.
"""

import subprocess
import time

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

from .checks import Failure, check
from .screen import read_lines, screenshot

TITLE = "Brassfinch file converter"


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args],
                          capture_output=True, text=True)


def find_window(process, title=TITLE, timeout=30):
    """The program's one mapped top-level window with the exact title."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        check(process.poll() is None,
              "the program ended with %s before its window appeared" %
              process.returncode)
        # The search aborts with BadWindow while windows come and go.
        found = xdotool("search", "--all", "--onlyvisible", "--pid",
                        process.pid, "--name", "^%s$" % title).stdout.split()
        if found:
            check(len(found) == 1, "%d windows titled %r" % (len(found),
                                                              title))
            return int(found[0])
        time.sleep(0.05)
    raise Failure("no window titled %r" % title)


def window_size(window):
    values = dict(line.split("=", 1) for line in xdotool(
        "getwindowgeometry", "--shell", window).stdout.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def centre(box):
    return box[0] + box[2] // 2, box[1] + box[3] // 2


def click(window, point, away=True):
    """Clicks at a point of the client area; with `away` the pointer then
    leaves every control, so that none is drawn as hovered."""
    result = xdotool("mousemove", "--window", window, point[0], point[1],
                     "click", "1")
    check(result.returncode == 0, "xdotool could not click: " +
          result.stderr)
    if away:
        xdotool("mousemove", "0", "0")


def press_key(window, key):
    """Focuses the window, then presses the key: not with --window, since a
    key that closes the window would leave its release undelivered and the
    key held down in the server. Several keys, apart by spaces, are pressed
    in turn."""
    result = xdotool("windowfocus", "--sync", window)
    check(result.returncode == 0, "the window took no focus: " +
          result.stderr)
    xdotool("key", *key.split())


def question_window(process, window, answered=(), timeout=15):
    """The question the program asks before it closes while files are
    still to convert: its other visible window of the same title, none of
    the questions `answered` already (Wine may leave an answered one on
    the screen a while)."""
    deadline = time.monotonic() + timeout
    found = []
    while time.monotonic() < deadline:
        check(process.poll() is None,
              "the program ended (%s) without asking" % process.returncode)
        found = xdotool("search", "--all", "--onlyvisible", "--pid",
                        process.pid, "--name", "^%s$" % TITLE).stdout.split()
        others = [int(w) for w in found
                  if int(w) != window and int(w) not in answered]
        if others:
            return others[0]
        time.sleep(0.05)
    raise Failure("no question came before closing (windows %s)" % found)


def answer_question(process, window, key="alt+y", question=None):
    """Answers the question before closing (found unless given) as a person
    does, with a key to its window: Alt+Y closes, Alt+N keeps the window
    converting. Returns the question's window."""
    question = question or question_window(process, window)
    # The pointer over the question, as a person's is: under a window
    # manager whose focus follows the pointer, Wine takes keys in a window
    # only while the pointer is in it.
    xdotool("mousemove", "--window", question, 5, 5)
    press_key(question, key)
    return question


def close_box(window):
    """Asks the window to close as a window manager does for its close
    box."""
    connection = xdisplay.Display()
    try:
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        target = connection.create_resource_object("window", window)
        message = xevent.ClientMessage(window=target, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0,
                                                  0, 0]))
        target.send_event(message, event_mask=0)
        connection.sync()
    finally:
        connection.close()


def close_box_until_ended(process, window):
    """Asks again, a few times, while the program runs: a request that comes
    before Wine has told the X server which protocols the new window takes
    is dropped by the server, as it would be for a window manager."""
    for _ in range(5):
        try:
            process.wait(timeout=2)
            return
        except subprocess.TimeoutExpired:
            pass
        try:
            close_box(window)
        except Exception:  # the window went while we asked
            return


def close_after_asking(program, press_close, shot_path, timeout):
    """Closes the window while files are still to convert, as a person
    does: "No" to the question keeps it converting; asked again, the
    question is read from a screenshot kept at `shot_path` and "Yes" ends
    the program within `timeout` seconds. Returns how long that took."""
    press_close()
    first = answer_question(program.process, program.window, "alt+n")
    time.sleep(0.3)
    check(program.process.poll() is None,
          "No to the question closed the window")
    press_close()
    question = question_window(program.process, program.window,
                               answered=[first])
    shot = screenshot(question, shot_path, settled=True)
    words = " ".join(read_lines(shot, (0, 0) + shot.size))
    check("files not converted yet" in words and "close anyway" in words,
          "the question reads %r" % words)
    answer_question(program.process, program.window, question=question)
    started = time.monotonic()
    return wait_ended(program.process, "Close", timeout, started)


def wait_ended(process, how, timeout=15, started=None):
    """Waits for the program to end with status 0 after `how`; returns how
    long since `started` (a monotonic time) it took."""
    try:
        status = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end the program" % how)
    took = time.monotonic() - started if started is not None else None
    check(status == 0, "%s ended the program with status %d" % (how, status))
    return took


def dark_pixels_in_indicator(window, box):
    """How many of the 5 x 5 pixels at the centre of a radio button's or
    check box's indicator are dark (the Linux window's controls)."""
    connection = xdisplay.Display()
    try:
        target = connection.create_resource_object("window", window)
        cx = box[0] + 2 + 5
        cy = box[1] + (box[3] - 11) // 2 + 5
        image = target.get_image(cx - 2, cy - 2, 5, 5, X.ZPixmap, 0xFFFFFFFF)
    finally:
        connection.close()
    data = image.data
    dark = 0
    for i in range(0, len(data), 4):
        blue, green, red = data[i], data[i + 1], data[i + 2]
        dark += red + green + blue < 3 * 160
    return dark
