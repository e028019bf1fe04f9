#!/usr/bin/python3
"""Tests the Windows programs given files on their command lines, under
Wine: brassfinch-convert.exe runs the whole table of command lines that the
Linux program runs (the same exit statuses, lines and files, names in other
scripts included), and the window program converts the files it is given
as one drop with its starting settings. Then the wildcard table:
brassfinch-convert.exe run from batch files, whose lines reach it exactly
as typed at a Windows prompt (cmd expands nothing), so that the program's
own expansion of "*" and "?" is what is tested.

Usage:
  wine_command_line_test.py BUILD_DIR VERSION [unittest arguments]

BUILD_DIR is the cross build, holding brassfinch-convert.exe and
platform/win32/brassfinch.exe; VERSION the project's version.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

import harness
from harness.checks import check, wait_for, write
from harness.pe import check_imports
from harness.win32 import win32_window, window_program
from harness.window import close_box, close_box_until_ended, wait_ended
from harness.wine import wine_prefix
from harness.xserver import xvfb

sys.path.insert(0, os.path.join(harness.ROOT, "tests", "platform", "cli"))
import cli_table_test  # noqa: E402

# An OTA bitmap of 8 x 1 and a tune: small sources whose outputs show that
# the window converted them.
OTA = bytes([0x00, 8, 1, 1, 0xA5])
TUNE = b"Tune:d=4,o=5,b=63:c,e,g"

# The files of the wildcard folder, and for each command line the sources
# named at the start of the lines printed, in order, and the exit status.
WILDCARD_FILES = ["a.otb", "B.OTB", "c d.otb", "x.txt", "sub\\e.otb"]
WILDCARD_TABLE = [
    ("*.otb", ["a.otb", "B.OTB", "c d.otb"], 0),
    ('"*.otb"', ["*.otb"], 1),
    ("?.otb", ["a.otb", "B.OTB"], 0),
    ("sub\\*.otb", ["sub\\e.otb"], 0),
    ("*.none", ["*.none"], 1),
    ('"c d".otb a.otb', ["c d.otb", "a.otb"], 0),
    ("s*\\*.otb", ["s*\\*.otb"], 1),
    ('-f startup "sub"\\*.otb', ["sub\\e.otb"], 0),
]


class WineCommandLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())
        cls.wine = cls.enterClassContext(wine_prefix())

    def test_brassfinch_convert_runs_the_table_of_command_lines(self):
        exe = os.path.join(harness.ARGS.build, "brassfinch-convert.exe")
        check_imports(exe)
        status = cli_table_test.main([exe, harness.ARGS.version, "wine"],
                                     self.wine.env)
        check(status == 0, "command lines under Wine went otherwise")

    def test_brassfinch_convert_expands_unquoted_wildcards(self):
        exe = os.path.join(harness.ARGS.build, "brassfinch-convert.exe")
        folder = self.enterContext(
            tempfile.TemporaryDirectory(prefix="wildcards-",
                                        dir=self.wine.work))
        os.makedirs(os.path.join(folder, "sub"))
        for name in WILDCARD_FILES:
            write(os.path.join(folder, *name.split("\\")), OTA)
        program = "Z:" + os.path.abspath(exe).replace("/", "\\")
        for number, (arguments, sources, status) in enumerate(WILDCARD_TABLE):
            batch = "case%d.bat" % number
            with open(os.path.join(folder, batch), "w", newline="\r\n") as out:
                out.write('@"%s" %s\n@exit /b %%errorlevel%%\n' % (
                    program, arguments))
            run = subprocess.run(["wine", "cmd", "/c", batch], cwd=folder,
                                 env=self.wine.env, capture_output=True,
                                 timeout=120)
            lines = run.stdout.decode("utf-8", "replace").splitlines()
            named = [line.split(": ", 1)[0] for line in lines]
            check(named == sources and run.returncode == status,
                  "%s gave status %d and the lines %r, not %d and the "
                  "sources %r" % (arguments, run.returncode, lines, status,
                                  sources))
            print("%-28s -> %s, status %d" % (arguments, ", ".join(sources),
                                              status))

    def test_the_window_converts_the_files_it_is_given(self):
        files = self.enterContext(
            tempfile.TemporaryDirectory(prefix="files-", dir=self.wine.work))
        names = ["logo one.otb", "логотип.otb", "旋律.txt", "folder"]
        write(os.path.join(files, names[0]), OTA)
        write(os.path.join(files, names[1]), OTA)
        write(os.path.join(files, names[2]), TUNE)
        os.makedirs(os.path.join(files, names[3]))
        with win32_window(self.wine, window_program(harness.ARGS.build),
                          names, cwd=files) as program:
            outputs = ["logo one.vkt", "логотип.vkt", "旋律.dat"]
            wait_for(lambda: all(os.path.exists(os.path.join(files, name))
                                 for name in outputs),
                     "the outputs of the files on the command line")
            for name in outputs[:2]:
                with open(os.path.join(files, name), "rb") as f:
                    data = f.read()
                # "Auto": an 8 x 1 bitmap makes a 72 x 14 logo with its row
                # on top.
                check(data[7:9] == bytes([72, 14]) and data[10] == 0xA5,
                      "%s is not the converted logo: %r" % (name, data[:12]))
            check(os.path.getsize(os.path.join(files, outputs[2])) > 0,
                  "the tune's output is empty")
            # Under load Wine may not yet take the request: asked again
            # while the program runs.
            close_box(program.window)
            close_box_until_ended(program.process, program.window)
            wait_ended(program.process, "the close box")
        print("the window converted %s" % ", ".join(names[:3]))

    def test_the_window_prints_help_and_version_without_a_window(self):
        """"--help", "/?" and "--version" print to the pipe the program was
        started with and end it; -f takes its value as the converter does."""
        exe = window_program(harness.ARGS.build)
        for args, pattern in (
                (["--help"], r"usage: brassfinch \[-f auto\|group\|3210\|startup\]"),
                (["/?"], r"usage: brassfinch \[-f"),
                (["--version"], r"brassfinch " + re.escape(harness.ARGS.version))):
            done = self.wine.run(exe, *args, capture_output=True, timeout=60)
            printed = done.stdout.decode("utf-8", "replace")
            check(done.returncode == 0 and re.match(pattern, printed),
                  "%s: status %d, printed %r" % (args, done.returncode,
                                                 printed))
        files = self.enterContext(
            tempfile.TemporaryDirectory(prefix="set-", dir=self.wine.work))
        write(os.path.join(files, "logo.otb"), OTA)
        with win32_window(self.wine, exe, ["-f", "startup", "logo.otb"],
                          cwd=files) as program:
            output = os.path.join(files, "logo.vkt")
            wait_for(lambda: os.path.exists(output), "logo.vkt")
            with open(output, "rb") as f:
                check(f.read()[7:9] == bytes([84, 48]),
                      "-f startup did not make a startup graphic")
            check(sorted(os.listdir(files)) == ["logo.otb", "logo.vkt"],
                  "-f or startup was taken as a file: %s" % os.listdir(files))
            close_box(program.window)
            close_box_until_ended(program.process, program.window)
            wait_ended(program.process, "the close box")


if __name__ == "__main__":
    harness.main(__doc__, ["build", "version"])
