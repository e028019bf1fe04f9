"""The one way an end-to-end check fails, waits and reads files.

`check` raises `Failure`, an AssertionError, so unittest counts it as a
failed test and prints its message; every helper of the harness fails
through it too.
"""

import os
import time


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(condition, what, timeout=15):
    """Polls `condition` until it holds; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while not condition():
        check(time.monotonic() < deadline, "timed out waiting for " + what)
        time.sleep(0.02)


_step_started = [time.monotonic()]


def step(name):
    """Logs a step of a longer test with the time the last one took."""
    now = time.monotonic()
    print("--- (%.2f s) %s" % (now - _step_started[0], name), flush=True)
    _step_started[0] = now


def read(path):
    """The file's bytes, or None when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def write(path, data, old=True):
    """Writes a file; with `old` its times are set well in the past, so that
    a rewrite shows."""
    with open(path, "wb") as f:
        f.write(data)
    if old:
        os.utime(path, (1e9, 1e9))


def temporaries(folder):
    """The temporary files that a write left in a folder."""
    return [name for name in os.listdir(folder) if name.endswith(".tmp")]
