"""The Linux window program, run for one test, as a context manager.

    with linux_window(exe, home=self.home) as program:
        click(program.window, centre(CLOSE))
        wait_ended(program.process, "Close")

It runs with HOME in a folder of the test's (FLTK writes ~/.fltk there);
whatever it wrote on standard error is kept in `program.errors` once it
ended. A program still running when the block ends is killed.
"""

import contextlib
import os
import subprocess
import tempfile

from .window import find_window


class Running:
    """A program under test: its process, its window, and (Windows) the
    layout of its dialog."""

    def __init__(self, process, window, layout=None):
        self.process = process
        self.window = window
        self.layout = layout
        self.errors = ""


@contextlib.contextmanager
def linux_window(exe, args=(), home=None, cwd=None, env=None,
                 keep_errors=False):
    """Starts the window program and yields it once its window shows. With
    `keep_errors` its standard error is collected in `errors`; otherwise
    it goes to the test's."""
    work = None
    if home is None:
        work = tempfile.TemporaryDirectory(prefix="brassfinch-home-")
        home = work.name
    env = dict(os.environ if env is None else env, HOME=home)
    process = subprocess.Popen(
        [exe] + list(args), env=env, cwd=cwd, stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE if keep_errors else None)
    running = Running(process, None)
    try:
        running.window = find_window(process, timeout=10)
        yield running
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
        if keep_errors:
            running.errors = process.stderr.read().decode(errors="replace")
            process.stderr.close()
        if work:
            work.cleanup()
