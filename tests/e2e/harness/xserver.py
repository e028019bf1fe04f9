"""A private X server and a window manager on it, as context managers.

    with xvfb() as server:              # DISPLAY names it meanwhile
        with window_manager(server):    # twm, placing windows as asked
            ...

Each ends what it started in one `finally`, however the block is left.
"""

import contextlib
import os
import select
import shutil
import subprocess
import tempfile
import time

from Xlib import X, display as xdisplay

from .checks import Failure, check

# Places new windows where they ask to be, without asking the user, and
# never grabs the server (which would hang the display until a click).
TWM_CONFIG = """RandomPlacement
UsePPosition "on"
NoGrabServer
"""


class XServer:
    def __init__(self, process, display, log):
        self.process = process
        self.display = display
        self.log = log


def stop(process, timeout=10):
    """Ends a process that this harness started and reaps it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


@contextlib.contextmanager
def xvfb(screen="1280x1024x24", args=()):
    """Starts Xvfb on a display it picks itself and yields an XServer once
    it accepts clients. DISPLAY names it until the block ends. Without
    -noreset the server would reset whenever its last client leaves, as
    between two tests, and refuse connections while it does."""
    work = tempfile.mkdtemp(prefix="brassfinch-x-")
    log_path = os.path.join(work, "xvfb.log")
    read_end, write_end = os.pipe()
    process = None
    before = os.environ.get("DISPLAY")
    try:
        with open(log_path, "ab") as log:
            process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset"] + list(args),
                pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        write_end = None
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise Failure("Xvfb did not start: " + tail(log_path))
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb ended at start: " + tail(log_path))
            number += chunk
        server = XServer(process, ":" + number.decode().strip(), log_path)
        os.environ["DISPLAY"] = server.display
        yield server
    finally:
        if before is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = before
        if write_end is not None:
            os.close(write_end)
        os.close(read_end)
        if process:
            stop(process)
        shutil.rmtree(work, ignore_errors=True)


def tail(path, size=2000):
    try:
        with open(path, errors="replace") as f:
            return f.read()[-size:]
    except OSError:
        return ""


@contextlib.contextmanager
def window_manager(server=None):
    """Runs twm on the server (DISPLAY by default) and yields its process
    once it manages the screen; fails when it ends or does not manage it
    within ten seconds."""
    display = server.display if server else os.environ["DISPLAY"]
    work = tempfile.mkdtemp(prefix="brassfinch-wm-")
    config = os.path.join(work, "twmrc")
    with open(config, "w") as f:
        f.write(TWM_CONFIG)
    manager = None
    try:
        manager = subprocess.Popen(["twm", "-f", config],
                                   env=dict(os.environ, DISPLAY=display),
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # It manages once it has selected the root window's redirect
        # events, which only one client can.
        connection = xdisplay.Display(display)
        try:
            deadline = time.monotonic() + 10
            while not (connection.screen().root.get_attributes()
                       .all_event_masks & X.SubstructureRedirectMask):
                check(manager.poll() is None and
                      time.monotonic() < deadline, "twm did not start")
                time.sleep(0.02)
        finally:
            connection.close()
        yield manager
    finally:
        if manager:
            stop(manager)
        shutil.rmtree(work, ignore_errors=True)
