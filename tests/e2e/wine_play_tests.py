#!/usr/bin/python3
"""Tests the Windows program's Play button under Wine: after a tune is
converted, Play answers at once with the sound playing or with "no sound
output" (Wine may have no sound device here), Stop, a new drop and Close
all end it, and the program ends with status 0.

Usage:
  wine_play_tests.py BUILD_DIR ARTIFACT_DIR

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe. Keeps
windows-play.png, the sound row after Play, in ARTIFACT_DIR. The X server,
the Wine prefix and every file live in one temporary folder, removed at the
end. Exit status 0 when every check passed.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from screen_checks import read_lines
from screen_checks import screenshot as wait_screenshot
from sound_output_tests import LONG_TUNE
from wine_tests import (Failure, Layout, Session, check, click, drop,
                        find_window, step, wait_for, window_size, write)

# In dialog units: the Play button, and the row of the sound's words.
PLAY_UNITS = (193, 80, 40, 14)
SOUND_UNITS = (237, 80, 123, 14)
# Where a failed wait leaves its screenshot; set by main.
ARTIFACTS = [None]


def units_rect(layout, rect):
    x, y, width, height = rect
    return layout.x(x), layout.y(y), layout.x(width), layout.y(height)


def sound_row(window, layout, path, work):
    image = wait_screenshot(window, path)
    x, y, width, height = units_rect(layout, PLAY_UNITS)
    # Inside the button's edges and its focus line.
    button = (x + 5, y + 4, width - 10, height - 8)
    return " ".join(read_lines(image, button, work, one_line=True) +
                    read_lines(image, units_rect(layout, SOUND_UNITS), work))


def wait_row(window, layout, work, accept, what, timeout=10):
    """Waits until the sound row's text passes `accept`; returns it. The
    last screenshot is kept in the artefacts when it never does."""
    deadline = time.monotonic() + timeout
    path = os.path.join(work, "row.png")
    while True:
        text = sound_row(window, layout, path, work)
        if accept(text):
            return text
        if time.monotonic() >= deadline:
            shutil.copy(path, os.path.join(ARTIFACTS[0],
                                           "windows-play-failed.png"))
        check(time.monotonic() < deadline,
              "%s: the sound row reads %r" % (what, text))
        time.sleep(0.2)


def convert(window, files, name, text):
    path = os.path.join(files, name + ".txt")
    write(path, text)
    drop(window, [path])
    wait_for(lambda: os.path.exists(os.path.join(files, name + ".dat")),
             name + ".dat", timeout=30)
    time.sleep(0.3)


def check_play(session, exe, files, work, artifacts):
    program = session.start_program(exe)
    window = find_window(program)
    layout = Layout(*window_size(window))
    x, y, width, height = units_rect(layout, PLAY_UNITS)
    play = (x + width // 2, y + height // 2)

    step("Play after a tune: it plays or says there is no sound output")
    convert(window, files, "long", LONG_TUNE)
    started = time.monotonic()
    click(window, play)
    text = wait_row(window, layout, work,
                    lambda t: "stop" in t or "no sound output" in t,
                    "after Play")
    print("after %.1f s the sound row reads %r" %
          (time.monotonic() - started, text))
    shutil.copy(os.path.join(work, "row.png"),
                os.path.join(artifacts, "windows-play.png"))
    if "stop" in text:
        step("Stop: the button reads Play again")
        click(window, play)
        wait_row(window, layout, work, lambda t: "play" in t and
                 "stop" not in t, "after Stop")
        step("Play again, then a new drop ends it")
        click(window, play)
        wait_row(window, layout, work, lambda t: "stop" in t, "after Play")
        convert(window, files, "next", b"Next:d=4,o=5,b=100:e")
        wait_row(window, layout, work, lambda t: "play" in t and
                 "stop" not in t, "after a drop")

    step("the window still converts, and Close, while playing, ends it")
    convert(window, files, "after", b"After:d=4,o=5,b=100:c,d")
    click(window, play)
    time.sleep(0.5)
    started = time.monotonic()
    click(window, layout.centre(1))
    try:
        status = program.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("Close did not end the program after Play")
    print("Close ended the program in %.2f s" % (time.monotonic() - started))
    check(status == 0, "the program ended with status %d" % status)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    exe = os.path.join(os.path.abspath(argv[0]), "platform", "win32",
                       "brassfinch.exe")
    artifacts = argv[1]
    os.makedirs(artifacts, exist_ok=True)
    ARTIFACTS[0] = artifacts
    work = tempfile.mkdtemp(prefix="brassfinch-wine-play-")
    session = None
    try:
        step("starting Xvfb and a Wine prefix")
        session = Session(work)
        session.start_x()
        session.start_wine()
        files = os.path.join(work, "files")
        os.makedirs(files)
        check_play(session, exe, files, work, artifacts)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print("FAILED: %s" % error, file=sys.stderr)
        return 1
    finally:
        step("stopping")
        if session:
            session.close()
        shutil.rmtree(work, ignore_errors=True)
    print("all Windows Play checks passed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main(sys.argv[1:]))
