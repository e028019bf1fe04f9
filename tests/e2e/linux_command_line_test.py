#!/usr/bin/python3
"""End-to-end test of the Linux window given files on its command line, as
"Open with" starts it: they are converted as one drop with the settings the
command line gives (-f as the converter takes it), and the window then goes
on as ever. "--help" and "--version" print and end without a window. Run as a plain
user, a drop leaves another user's file in that user's folder alone.

Usage:
  linux_command_line_test.py PROGRAM [unittest arguments]

PROGRAM is the window program. The X server, HOME and every file are the
test's own.
"""

import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import harness
from harness.checks import check, temporaries, wait_for, write
from harness.drag import drop
from harness.fixtures import OTA_8X2, OTA_8X2_AUTO
from harness.fltk_layout import CLOSE
from harness.program import linux_window
from harness.window import centre, click, wait_ended
from harness.xserver import xvfb

TUNE = b"Tune:d=4,o=5,b=63:c,e,g"
# "-f 3210" makes the 8 x 2 bitmap a 72 x 28 logo with its two rows at the
# top.
SOURCES = {"logo one.otb": OTA_8X2, "логотип.otb": OTA_8X2, "旋律.txt": TUNE}


class LinuxCommandLineTest(unittest.TestCase):
    def setUp(self):
        self.work = self.enterContext(
            tempfile.TemporaryDirectory(prefix="brassfinch-command-line-"))
        self.files = os.path.join(self.work, "files")
        os.makedirs(self.files)
        for name, data in SOURCES.items():
            write(os.path.join(self.files, name), data)
        os.makedirs(os.path.join(self.files, "folder"))

    def test_help_version_and_a_usage_error_print_without_a_window(self):
        # Without a display: a window would fail to open.
        bare = dict(os.environ, HOME=self.work)
        bare.pop("DISPLAY", None)
        for args, status, pattern in (
                (["--help"], 0,
                 r"usage: brassfinch \[-f auto\|group\|3210\|startup\] \[-s\]"),
                (["--version", "logo one.otb"], 0, r"brassfinch \d+\.\d+"),
                (["-x", "logo one.otb"], 2,
                 r"brassfinch: unknown option '-x'")):
            done = subprocess.run([harness.ARGS.program] + args,
                                  cwd=self.files, env=bare,
                                  capture_output=True, timeout=10)
            printed = (done.stdout if status == 0 else done.stderr).decode()
            check(done.returncode == status and re.match(pattern, printed),
                  "%s: status %d, printed %r" % (args, done.returncode,
                                                 printed))
        check(sorted(os.listdir(self.files)) ==
              sorted(list(SOURCES) + ["folder"]),
              "--help, --version or a usage error converted files")

    def test_files_on_the_command_line_convert_as_one_drop(self):
        self.enterContext(xvfb())
        files = self.files
        names = list(SOURCES) + ["folder", "gone.otb", "after.otb"]
        write(os.path.join(files, "after.otb"), OTA_8X2)
        program = self.enterContext(linux_window(
            harness.ARGS.program, ["-f", "3210"] + names, home=self.work,
            cwd=files))
        outputs = ["logo one.vkt", "логотип.vkt", "旋律.dat"]
        wait_for(lambda: all(os.path.exists(os.path.join(files, name))
                             for name in outputs),
                 "the outputs of the files on the command line", 20)
        for name in outputs[:2]:
            with open(os.path.join(files, name), "rb") as f:
                data = f.read()
            check(data[7:9] == bytes([72, 28]),
                  "%s is not a 72 x 28 logo: %r" % (name, data[:12]))
            check(data[10] == 0xA5 and data[19] == 0x5A,
                  "%s does not hold the bitmap's rows: %r" % (name,
                                                              data[:24]))
        check(os.path.getsize(os.path.join(files, outputs[2])) > 0,
              "the tune's output is empty")
        # A missing file is taken as a drop takes it: nothing is written
        # for it, and the file after it is converted. The folder's name has
        # no ".": left alone.
        wait_for(lambda: os.path.exists(os.path.join(files, "after.vkt")),
                 "the output of the file after the missing one", 20)
        check(sorted(os.listdir(files)) == sorted(
            names[:4] + ["after.otb"] + outputs + ["after.vkt"]),
            "other files were written: %s" % sorted(os.listdir(files)))
        # The window is as ever: Close ends it with status 0.
        click(program.window, centre(CLOSE), away=False)
        wait_ended(program.process, "Close", 10, time.monotonic())
        print("the window converted the files on its command line: %s" %
              ", ".join(names))

    def test_a_plain_users_drop_leaves_roots_file_in_their_folder_alone(self):
        if os.geteuid() != 0 or not shutil.which("setpriv"):
            self.skipTest("a plain user's run needs root and setpriv")
        self.enterContext(xvfb())
        nobody = pwd.getpwnam("nobody")
        os.chmod(self.work, 0o755)
        folder = os.path.join(self.work, "shared")
        home = os.path.join(self.work, "home")
        for made in (folder, home):
            os.mkdir(made)
            os.chown(made, nobody.pw_uid, nobody.pw_gid)
        for name in ("mine.otb", "theirs.otb", "last.otb"):
            write(os.path.join(folder, name), OTA_8X2)
        # The folder lets its user rename over root's file; the file does
        # not let that user write it.
        theirs = os.path.join(folder, "theirs.vkt")
        write(theirs, b"root's own file")
        os.chmod(theirs, 0o644)
        program = self.enterContext(linux_window(
            shutil.which("setpriv"),
            ["--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
             "--clear-groups", os.path.abspath(harness.ARGS.program)],
            home=home, cwd=folder))
        drop(program.window, [os.path.join(folder, name)
                              for name in ("mine.otb", "theirs.otb",
                                           "last.otb")])
        wait_for(lambda: os.path.exists(os.path.join(folder, "last.vkt")),
                 "the last file of the drop", 20)
        with open(theirs, "rb") as f:
            check(f.read() == b"root's own file", "root's file was replaced")
        check(os.stat(theirs).st_uid == 0, "root's file changed hands")
        for name in ("mine.vkt", "last.vkt"):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                check(f.read() == OTA_8X2_AUTO, name + " is not the logo")
            check(os.stat(path).st_uid == nobody.pw_uid,
                  name + " is not the user's own")
        check(temporaries(folder) == [], "a temporary file was left")
        click(program.window, centre(CLOSE), away=False)
        wait_ended(program.process, "Close", 10, time.monotonic())
        print("a plain user's drop left root's file alone")


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
