#!/usr/bin/python3
"""Tests the Windows programs given files on their command lines, under
Wine: brassfinch-convert.exe runs the whole table of command lines that the
Linux program runs (the same exit statuses, lines and files, names in other
scripts included), and the window program converts the files it is given
as one drop with its starting settings.

Usage:
  wine_command_line_tests.py BUILD_DIR VERSION

BUILD_DIR is the cross build, holding brassfinch-convert.exe and
platform/win32/brassfinch.exe. The X server, the Wine prefix and every file
live in one temporary folder, removed at the end. Exit status 0 when every
check passed.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

from wine_tests import (Failure, Session, check, check_imports, close_box,
                        find_window, step, wait_ended, wait_for, write)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "platform", "cli"))
import cli_table_test  # noqa: E402

# An OTA bitmap of 8 x 1 and a tune: small sources whose outputs show that
# the window converted them.
OTA = bytes([0x00, 8, 1, 1, 0xA5])
TUNE = b"Tune:d=4,o=5,b=63:c,e,g"


def check_command_line_program(session, exe, version):
    step("brassfinch-convert.exe: the table of command lines")
    check_imports(exe)
    status = cli_table_test.main([exe, version, "wine"], session.env)
    check(status == 0, "command lines under Wine went otherwise")


def check_window_given_files(session, exe, files):
    step("brassfinch.exe given files on its command line")
    names = ["logo one.otb", "логотип.otb", "旋律.txt", "folder"]
    write(os.path.join(files, names[0]), OTA)
    write(os.path.join(files, names[1]), OTA)
    write(os.path.join(files, names[2]), TUNE)
    os.makedirs(os.path.join(files, names[3]))
    program = subprocess.Popen(["wine", exe] + names, env=session.env,
                               cwd=files, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    session.programs.append(program)
    window = find_window(program)
    outputs = ["logo one.vkt", "логотип.vkt", "旋律.dat"]
    wait_for(lambda: all(os.path.exists(os.path.join(files, name))
                         for name in outputs),
             "the outputs of the files on the command line")
    for name in outputs[:2]:
        with open(os.path.join(files, name), "rb") as f:
            data = f.read()
        # "Auto": an 8 x 1 bitmap makes a 72 x 14 logo with its row on top.
        check(data[7:9] == bytes([72, 14]) and data[10] == 0xA5,
              "%s is not the converted logo: %r" % (name, data[:12]))
    check(os.path.getsize(os.path.join(files, outputs[2])) > 0,
          "the tune's output is empty")
    close_box(window)
    wait_ended(program, "the close box")
    print("the window converted %s" % ", ".join(names[:3]))


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(argv[0])
    work = tempfile.mkdtemp(prefix="brassfinch-wine-command-line-")
    session = None
    try:
        step("starting Xvfb and a Wine prefix")
        session = Session(work)
        session.start_x()
        session.start_wine()
        check_command_line_program(
            session, os.path.join(build, "brassfinch-convert.exe"), argv[1])
        files = os.path.join(work, "files")
        os.makedirs(files)
        check_window_given_files(
            session, os.path.join(build, "platform", "win32", "brassfinch.exe"),
            files)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print("FAILED: %s" % error, file=sys.stderr)
        return 1
    finally:
        step("stopping")
        if session:
            session.close()
        shutil.rmtree(work, ignore_errors=True)
    print("all Windows command-line checks passed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main(sys.argv[1:]))
