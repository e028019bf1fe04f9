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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "e2e"))
from harness.checks import (check, check_old_or_whole,  # noqa: E402
                            temporaries)

FILES = 1000


def interrupted(program, how, root):
    """Converts FILES bitmaps, half of them over an older output, and ends
    the program with `how` once some outputs are written."""
    folder = os.path.join(root, how.name)
    os.mkdir(folder)
    outputs = [os.path.join(folder, "p%04d.vkt" % index)
               for index in range(FILES)]
    old = {}
    for index, output in enumerate(outputs):
        with open(os.path.join(folder, "p%04d.bmp" % index), "wb") as f:
            f.write(BMP)
        if index % 2:
            old[output] = b"an older output %d" % index
            with open(output, "wb") as f:
                f.write(old[output])
    names = ["p%04d.bmp" % index for index in range(FILES)]
    process = subprocess.Popen([program, "-q"] + names, cwd=folder,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    # Some way in: a random number of new outputs, then the signal.
    wanted = random.randint(20, FILES // 5)
    started = time.monotonic()
    while time.monotonic() - started < 60:
        done = sum(1 for name in os.listdir(folder) if name.endswith(".vkt")
                   and os.path.join(folder, name) not in old)
        if done >= wanted or process.poll() is not None:
            break
        time.sleep(0.002)
    process.send_signal(how)
    status = process.wait(timeout=30)
    check(status == -how, "%s: status %d" % (how.name, status))
    check_old_or_whole("%s after %d new outputs" % (how.name, wanted), how,
                       outputs, old, BMP_VKT)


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
