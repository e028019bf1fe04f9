#!/usr/bin/python3
"""Tests the Windows program under Wine while it converts a large picture:
a second drop is taken and converted too, and Close ends the program at
once.

Usage:
  wine_queue_tests.py BUILD_DIR

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe. The X
server, the Wine prefix and every file live in one temporary folder, removed
at the end. Exit status 0 when every check passed.

A window manager (twm) runs throughout: without one, Wine keeps a closed
window up for two seconds, whatever the program does, and the time Close
takes could not be seen.

The long conversion stretches a sparse 8-bit picture of 65535 x 65535
pixels, which takes several seconds.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from long_jobs import sparse_bitmap, start_window_manager, temporaries
from wine_tests import (Failure, Layout, Session, check, click, drop,
                        find_window, step, wait_for, window_size, write)


def exists(path):
    return os.path.exists(path)


def start(session, exe):
    program = session.start_program(exe)
    window = find_window(program)
    layout = Layout(*window_size(window))
    return program, window, layout


def check_second_drop(session, exe, files):
    step("a second drop while a large picture is stretched")
    program, window, layout = start(session, exe)
    huge = os.path.join(files, "huge.bmp")
    sparse_bitmap(huge)
    second = os.path.join(files, "second.otb")
    write(second, bytes([0x00, 8, 2, 1, 0xA5, 0x5A]))
    click(window, layout.centre(1004))  # "Stretch to fit"
    started = time.monotonic()
    drop(window, [huge])
    click(window, layout.centre(1003))  # "Startup graphic", for the second
    before = time.monotonic()
    drop(window, [second], at=layout.centre(1005))
    took = time.monotonic() - before
    print("second drop taken in %.2f s" % took)
    check(took < 1, "the second drop took %.2f s" % took)
    check(not exists(os.path.join(files, "huge.vkt")),
          "the long conversion ended too soon to test anything")
    wait_for(lambda: exists(os.path.join(files, "second.vkt")),
             "the second drop's output", timeout=120)
    check(exists(os.path.join(files, "huge.vkt")),
          "the second drop was converted before the first")
    with open(os.path.join(files, "second.vkt"), "rb") as f:
        check(f.read()[5] == 2,
              "the second drop was not converted as a startup graphic")
    print("both converted after %.1f s" % (time.monotonic() - started))
    check(temporaries(files) == [], "temporary files were left")
    click(window, layout.centre(1))
    program.wait(timeout=15)


def check_close(session, exe, files):
    step("Close while a large picture is stretched")
    program, window, layout = start(session, exe)
    huge = os.path.join(files, "huge.bmp")
    sparse_bitmap(huge)
    old = b"an earlier output"
    write(os.path.join(files, "huge.vkt"), old)
    later = os.path.join(files, "later.otb")
    write(later, bytes([0x00, 8, 2, 1, 0xA5, 0x5A]))
    click(window, layout.centre(1004))
    drop(window, [huge, later])
    time.sleep(0.5)
    started = time.monotonic()
    click(window, layout.centre(1))
    try:
        status = program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        raise Failure("Close did not end the program")
    took = time.monotonic() - started
    print("Close ended the program in %.2f s" % took)
    check(status == 0, "Close ended the program with status %d" % status)
    check(took < 1, "Close took %.2f s" % took)
    with open(os.path.join(files, "huge.vkt"), "rb") as f:
        check(f.read() == old, "the abandoned file's old output changed")
    check(not exists(os.path.join(files, "later.vkt")),
          "a queued file was started after Close")
    check(temporaries(files) == [], "temporary files were left")


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    exe = os.path.join(os.path.abspath(argv[0]), "platform", "win32",
                       "brassfinch.exe")
    work = tempfile.mkdtemp(prefix="brassfinch-wine-queue-")
    session = None
    manager = None
    try:
        step("starting Xvfb, a Wine prefix and a window manager")
        session = Session(work)
        session.start_x()
        session.start_wine()
        manager = start_window_manager(work, session.env)
        check(manager, "twm did not start")
        for run in (check_close, check_second_drop):
            files = os.path.join(work, "files-" + run.__name__)
            os.makedirs(files)
            run(session, exe, files)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print("FAILED: %s" % error, file=sys.stderr)
        return 1
    finally:
        step("stopping")
        if manager:
            manager.terminate()
            manager.wait()
        if session:
            session.close()
        shutil.rmtree(work, ignore_errors=True)
    print("all Windows queue checks passed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main(sys.argv[1:]))
