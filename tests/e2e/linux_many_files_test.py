#!/usr/bin/python3
"""The Linux window given a drop of 2,000 small pictures: it answers a
drag throughout (a drag's XdndStatus, which only its event loop sends; how
fast is reported), and Close part-way ends the queue at once, the rest not
converted. Then a drop of 1,000 pictures, half of them over older outputs,
ended by SIGTERM and by SIGKILL part-way: every old output is as it was,
every new one whole, and no temporary file is left (after SIGKILL at most
the one complete file that was about to replace its old output).

Usage:
  linux_many_files_test.py PROGRAM [unittest arguments]
"""

import os
import random
import signal
import tempfile
import time
import unittest

import harness
from harness.checks import check, check_old_or_whole, wait_for
from harness.drag import drop
from harness.fltk_layout import CLOSE
from harness.probe import many_pictures
from harness.program import linux_window
from harness.window import centre, click
from harness.xserver import xvfb
from many_files import WINDOW_ARGS, drop_probe_and_close


class LinuxManyFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(xvfb())

    def test_two_thousand_files_never_stall_and_close_ends_them(self):
        work = self.enterContext(tempfile.TemporaryDirectory(
            prefix="brassfinch-many-"))
        files = os.path.join(work, "files")
        os.makedirs(files)
        with linux_window(harness.ARGS.program, WINDOW_ARGS,
                          home=work) as program:
            drop_probe_and_close(
                program.window, files,
                lambda: click(program.window, centre(CLOSE)),
                program.process)

    def test_a_drop_ended_by_signals_leaves_every_file_old_or_whole(self):
        work = self.enterContext(tempfile.TemporaryDirectory(
            prefix="brassfinch-signals-"))
        # Where the signal falls differs from run to run; the seed says where.
        seed = int(os.environ.get("BRASSFINCH_SEED", time.time_ns() % 1000000))
        print("seed %d (BRASSFINCH_SEED=%d repeats this run)" % (seed, seed))
        chance = random.Random(seed)
        for how in (signal.SIGTERM, signal.SIGKILL):
            folder = os.path.join(work, how.name)
            os.makedirs(folder)
            paths = many_pictures(folder, 1000)
            old = {}
            for index, path in enumerate(paths):
                if index % 2:
                    output = path[:-len(".bmp")] + ".vkt"
                    old[output] = b"an older output %d" % index
                    with open(output, "wb") as f:
                        f.write(old[output])

            def new_outputs():
                return [os.path.join(folder, name)
                        for name in os.listdir(folder) if name.endswith(".vkt")
                        and os.path.join(folder, name) not in old]

            wanted = chance.randint(20, 200)
            with linux_window(harness.ARGS.program, WINDOW_ARGS,
                              home=work) as program:
                drop(program.window, paths)
                wait_for(lambda: len(new_outputs()) >= wanted,
                         "%d new outputs" % wanted, 120)
                program.process.send_signal(how)
                status = program.process.wait(timeout=30)
            check(status == -how, "%s: status %d" % (how.name, status))
            # Every picture is the same, so every whole output is too.
            with open(sorted(new_outputs())[0], "rb") as f:
                whole = f.read()
            check(whole[:4] == b"VKT ", "%s: the first output is no logo: %r"
                  % (how.name, whole[:20]))
            check_old_or_whole(
                "%s after %d new outputs" % (how.name, wanted),
                how, [path[:-len(".bmp")] + ".vkt" for path in paths], old,
                whole)


if __name__ == "__main__":
    harness.main(__doc__, ["program"])
