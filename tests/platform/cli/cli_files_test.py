#!/usr/bin/env python3
"""brassfinch-convert and the files it leaves when it cannot finish or may
not write: ended by SIGTERM or SIGKILL in the middle of a thousand files,
every old output is byte for byte as it was, every new one a complete
conversion, and no temporary file is left (after SIGKILL at most the one
complete file that was about to replace its old output); run as a plain
user beside
another user's file, it leaves that file alone.

usage: cli_files_test.py PROGRAM
"""

import os
import pwd
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from cli_table_test import BMP, BMP_VKT

FILES = 1000


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def temporaries(folder):
    return [name for name in os.listdir(folder)
            if name.startswith(".bf") and name.endswith(".tmp")]


def folder_takes_unnamed_files(folder):
    try:
        fd = os.open(folder, os.O_TMPFILE | os.O_WRONLY, 0o600)
    except (AttributeError, OSError):
        return False
    os.close(fd)
    return True


def interrupted(program, how, root):
    """Converts FILES bitmaps, half of them over an older output, and ends
    the program with `how` once some outputs are written."""
    folder = os.path.join(root, how.name)
    os.mkdir(folder)
    old = {}
    for index in range(FILES):
        with open(os.path.join(folder, "p%04d.bmp" % index), "wb") as f:
            f.write(BMP)
        if index % 2:
            data = b"an older output %d" % index
            old["p%04d.vkt" % index] = data
            with open(os.path.join(folder, "p%04d.vkt" % index), "wb") as f:
                f.write(data)
    names = ["p%04d.bmp" % index for index in range(FILES)]
    process = subprocess.Popen([program, "-q"] + names, cwd=folder,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    # Some way in: a random number of new outputs, then the signal.
    wanted = random.randint(20, FILES // 5)
    started = time.monotonic()
    while time.monotonic() - started < 60:
        done = sum(1 for name in os.listdir(folder)
                   if name.endswith(".vkt") and name not in old)
        if done >= wanted or process.poll() is not None:
            break
        time.sleep(0.002)
    process.send_signal(how)
    status = process.wait(timeout=30)
    check(status == -how, "%s: status %d" % (how.name, status))
    written = kept = 0
    for index in range(FILES):
        name = "p%04d.vkt" % index
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            check(name not in old, "%s: %s is gone" % (how.name, name))
            continue
        with open(path, "rb") as f:
            data = f.read()
        if data == BMP_VKT:
            written += 1
        else:
            check(data == old.get(name),
                  "%s: %s is neither old nor whole: %r" % (how.name, name,
                                                           data[:20]))
            kept += 1
    left = temporaries(folder)
    print("%s after %d new outputs: %d written, %d old kept, %d temporaries"
          % (how.name, wanted, written, kept, len(left)))
    check(0 < written < FILES, "%s: the signal came too late" % how.name)
    if how != signal.SIGKILL:
        check(left == [], "%s left %s" % (how.name, left))
    elif folder_takes_unnamed_files(folder):
        # A new output is named only when complete: with its own name where
        # none was, else a temporary one for the moment before it replaces
        # the old file. A kill in that moment leaves that one file, whole.
        check(len(left) <= 1, "SIGKILL left %s" % left)
        for name in left:
            with open(os.path.join(folder, name), "rb") as f:
                check(f.read() == BMP_VKT, "SIGKILL left %s, not whole" % name)


def as_plain_user(program, root):
    """A plain user's run beside root's file in the user's folder."""
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        print("skipped: a plain user's run needs root and setpriv")
        return
    nobody = pwd.getpwnam("nobody")
    folder = os.path.join(root, "shared")
    os.mkdir(folder)
    os.chmod(root, 0o755)
    os.chown(folder, nobody.pw_uid, nobody.pw_gid)
    for name in ("mine.bmp", "theirs.bmp"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(BMP)
    theirs = os.path.join(folder, "theirs.vkt")
    with open(theirs, "wb") as f:
        f.write(b"root's own file")
    os.chmod(theirs, 0o644)
    done = subprocess.run(
        ["setpriv", "--reuid=%d" % nobody.pw_uid,
         "--regid=%d" % nobody.pw_gid, "--clear-groups", program,
         "mine.bmp", "theirs.bmp"],
        cwd=folder, capture_output=True, timeout=60)
    lines = done.stdout.decode().splitlines()
    check(done.returncode == 1, "status %d: %s" % (done.returncode, lines))
    check(lines[1].startswith("theirs.bmp: not converted, the output is "
                              "read-only"), lines)
    with open(theirs, "rb") as f:
        check(f.read() == b"root's own file", "root's file was replaced")
    check(os.stat(theirs).st_uid == 0, "root's file changed hands")
    with open(os.path.join(folder, "mine.vkt"), "rb") as f:
        check(f.read() == BMP_VKT, "the user's own output is wrong")
    check(temporaries(folder) == [], "a temporary file was left")
    print("a plain user's run leaves root's file alone")


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(argv[0])
    # Where the signals fall differs from run to run; the seed says where.
    seed = int(os.environ.get("BRASSFINCH_SEED", time.time_ns() % 1000000))
    print("seed %d (BRASSFINCH_SEED=%d repeats this run)" % (seed, seed))
    random.seed(seed)
    root = tempfile.mkdtemp(prefix="brassfinch-files-")
    try:
        for how in (signal.SIGTERM, signal.SIGKILL, signal.SIGINT):
            interrupted(program, how, root)
        as_plain_user(program, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("all file checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
