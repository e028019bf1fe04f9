"""The one way an end-to-end check fails, waits and reads files.

`check` raises `Failure`, an AssertionError, so unittest counts it as a
failed test and prints its message; every helper of the harness fails
through it too.
"""

import os
import signal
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


def takes_unnamed_files(folder):
    """Whether the folder's file system makes files without a name
    (O_TMPFILE), where an output is named only once it is complete."""
    try:
        fd = os.open(folder, os.O_TMPFILE | os.O_WRONLY, 0o600)
    except (AttributeError, OSError):
        return False
    os.close(fd)
    return True


def check_old_or_whole(what, how, outputs, old, whole):
    """After a run over many files ended part-way by the signal `how`: each
    of `outputs` (paths in one folder) is missing only where it had no old
    file, else holds its old bytes (`old`: path -> bytes) or the `whole`
    output; some but not all are new; and the folder keeps no temporary
    file, or after SIGKILL, where files are made without a name, at most the
    one complete file that was about to replace its old output. `what`
    starts each message and the line of counts printed; returns how many
    outputs are new."""
    written = kept = 0
    for output in outputs:
        data = read(output)
        if data is None:
            check(output not in old, "%s: %s is gone" % (what, output))
        elif data == whole:
            written += 1
        else:
            check(data == old.get(output), "%s: %s is neither old nor "
                  "whole: %r" % (what, output, data[:20]))
            kept += 1
    folder = os.path.dirname(outputs[0])
    left = temporaries(folder)
    print("%s: %d written, %d old kept, %d temporaries"
          % (what, written, kept, len(left)))
    check(0 < written < len(outputs), "%s: %d of %d outputs new: the signal "
          "came before the first or after the last" % (what, written,
                                                       len(outputs)))
    if how != signal.SIGKILL:
        check(left == [], "%s left %s" % (what, left))
    elif takes_unnamed_files(folder):
        check(len(left) <= 1, "%s left %s" % (what, left))
        for name in left:
            check(read(os.path.join(folder, name)) == whole,
                  "%s left %s, not whole" % (what, name))
    return written
