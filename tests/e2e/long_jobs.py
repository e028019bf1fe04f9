"""What the end-to-end tests of long conversions share, on Linux and under
Wine: the picture that takes seconds to stretch, the check for temporary
files, and a window manager to run the windows under."""

import os
import struct
import subprocess
import time

from Xlib import X, display as xdisplay

# Places new windows where they ask to be, without asking the user.
TWM_CONFIG = """RandomPlacement
UsePPosition "on"
NoGrabServer
"""


def sparse_bitmap(path, side=65535):
    """An 8-bit bitmap of side x side background pixels whose rows are a
    hole in the file: four gigabytes that take no room, and seconds to
    stretch, as every pixel's colour is looked up. (A one-bit picture of
    that size stretches in a fraction of a second, by counting bits.)"""
    row = (side * 8 + 31) // 32 * 4
    offset = 14 + 40 + 4 * 256
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", (offset + row * side) & 0xFFFFFFFF,
                                    0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 0, 0, 2835,
                            2835, 256, 0))
        f.write(bytes([0xFF, 0xFF, 0xFF, 0]) + bytes(4 * 255))
        f.truncate(offset + row * side)


def temporaries(folder):
    """The temporary files that a write left in a folder."""
    return [name for name in os.listdir(folder) if name.endswith(".tmp")]


def start_window_manager(work, env):
    """Starts twm on env's DISPLAY and returns its process once it manages
    the screen; None when it ends or does not manage it within ten
    seconds."""
    config = os.path.join(work, "twmrc")
    with open(config, "w") as f:
        f.write(TWM_CONFIG)
    manager = subprocess.Popen(["twm", "-f", config], env=env,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    # It manages once it has selected the root window's redirect events,
    # which only one client can.
    connection = xdisplay.Display(env["DISPLAY"])
    try:
        deadline = time.monotonic() + 10
        while not (connection.screen().root.get_attributes().all_event_masks &
                   X.SubstructureRedirectMask):
            if manager.poll() is not None or time.monotonic() > deadline:
                manager.kill()
                manager.wait()
                return None
            time.sleep(0.02)
    finally:
        connection.close()
    return manager
