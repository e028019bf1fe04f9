#!/usr/bin/python3
"""End-to-end test of the Linux window given files on its command line, as
"Open with" starts it: they are converted as one drop with the settings the
command line gives (-f as the converter takes it), and the window then goes
on as ever. "--help" and "--version" print and end without a window.

Usage:
  linux_command_line_tests.py PROGRAM

PROGRAM is the window program. Needs DISPLAY naming an X server that
nothing else uses and xdotool on PATH. HOME and every file live in a
temporary folder, removed at the end. Exit status 0 when every check
passed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from linux_drag_tests import CLOSE, TITLE, Failure, centre, check, wait_for

# An OTA bitmap of 8 x 2; "-f 3210" makes it a 72 x 28 logo with these two
# rows at the top.
OTA = bytes([0x00, 8, 2, 1, 0xA5, 0x5A])
TUNE = b"Tune:d=4,o=5,b=63:c,e,g"


def find_window(process):
    found = []

    def search():
        check(process.poll() is None, "the program ended at start")
        found[:] = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
             "--name", "^%s$" % TITLE],
            capture_output=True, text=True).stdout.split()
        return bool(found)

    wait_for(search, "the window", 10)
    return int(found[0])


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    exe = os.path.abspath(argv[0])
    work = tempfile.mkdtemp(prefix="brassfinch-command-line-")
    files = os.path.join(work, "files")
    os.makedirs(files)
    process = None
    try:
        sources = {"logo one.otb": OTA, "логотип.otb": OTA, "旋律.txt": TUNE}
        for name, data in sources.items():
            with open(os.path.join(files, name), "wb") as f:
                f.write(data)
        os.makedirs(os.path.join(files, "folder"))
        # Without a display: a window would fail to open.
        bare = dict(os.environ, HOME=work)
        bare.pop("DISPLAY", None)
        for args, status, pattern in (
                (["--help"], 0, r"usage: brassfinch \[-f auto\|group\|3210\|startup\] \[-s\]"),
                (["--version", "logo one.otb"], 0, r"brassfinch \d+\.\d+"),
                (["-x", "logo one.otb"], 2, r"brassfinch: unknown option '-x'")):
            done = subprocess.run([exe] + args, cwd=files, env=bare,
                                  capture_output=True, timeout=10)
            printed = (done.stdout if status == 0 else done.stderr).decode()
            check(done.returncode == status and re.match(pattern, printed),
                  "%s: status %d, printed %r" % (args, done.returncode, printed))
        check(sorted(os.listdir(files)) == sorted(list(sources) + ["folder"]),
              "--help, --version or a usage error converted files")
        names = list(sources) + ["folder", "gone.otb"]
        process = subprocess.Popen([exe, "-f", "3210"] + names, cwd=files,
                                   env=dict(os.environ, HOME=work),
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        window = find_window(process)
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
                  "%s does not hold the bitmap's rows: %r" % (name, data[:24]))
        check(os.path.getsize(os.path.join(files, outputs[2])) > 0,
              "the tune's output is empty")
        # A missing file is converted as a drop converts it: a blank logo
        # where no file was. The folder's name has no ".": left alone.
        wait_for(lambda: os.path.exists(os.path.join(files, "gone.vkt")),
                 "the missing file's blank logo", 20)
        check(sorted(os.listdir(files)) == sorted(
            names[:4] + outputs + ["gone.vkt"]),
            "other files were written: %s" % sorted(os.listdir(files)))
        # The window is as ever: Close ends it with status 0.
        x, y = centre(CLOSE)
        subprocess.run(["xdotool", "mousemove", "--window", str(window),
                        str(x), str(y), "click", "1"], check=True)
        status = process.wait(timeout=10)
        check(status == 0, "Close ended the program with status %d" % status)
        print("the window converted the files on its command line: %s" %
              ", ".join(names))
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print("FAILED: %s" % error, file=sys.stderr)
        return 1
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("all command-line checks of the window passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
