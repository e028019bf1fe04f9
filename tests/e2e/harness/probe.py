"""Whether a window answers while it works: a drag that enters the window
and leaves again, whose XdndStatus only the window's own event loop sends
(FLTK's, or Wine's for a Windows program). Nothing is dropped.

    with AnswerProbe(window) as probe:
        seconds = probe.answer_time()   # None when no answer within `timeout`
"""

import os
import time

from Xlib import display

from harness.fixtures import sparse_bitmap
from harness.xdnd_drop import URI_LIST, XDND_VERSION, DropError, Source


class AnswerProbe:
    def __init__(self, window, timeout=5):
        self.window = window
        self.timeout = timeout
        self.display = None
        self.source = None

    def __enter__(self):
        self.display = display.Display()
        self.source = Source(self.display, [(URI_LIST, b"")], self.timeout)
        return self

    def __exit__(self, *exc):
        self.display.close()

    def answer_time(self):
        """Seconds from XdndPosition to the window's XdndStatus; None when
        it does not answer within the timeout."""
        s = self.source
        target, aware_version = s.find_target(self.window)
        version = min(XDND_VERSION, aware_version)
        dest = s.proxy_of(target)
        geometry = target.get_geometry()
        origin = target.translate_coords(s.root, 0, 0)
        x = geometry.width // 2 - origin.x
        y = geometry.height // 2 - origin.y
        stamp = s.server_time()
        s.win.set_selection_owner(s.atom["XdndSelection"], stamp)
        started = time.monotonic()
        s.send(dest, target, "XdndEnter",
               [s.win.id, version << 24, s.forms[0][0]])
        s.send(dest, target, "XdndPosition",
               [s.win.id, 0, (x << 16) | (y & 0xFFFF), stamp,
                s.atom["XdndActionCopy"]])
        try:
            s.wait(s.client_message("XdndStatus"), "XdndStatus")
        except DropError:
            return None
        finally:
            s.send(dest, target, "XdndLeave", [s.win.id])
        return time.monotonic() - started


def many_pictures(folder, count, side=512):
    """`count` 8-bit bitmaps NNNN.bmp of side x side pixels whose rows are
    a hole in the file: no room on disk, and a few milliseconds each to
    stretch, so that a drop of them lasts seconds. Their paths, in order."""
    paths = []
    for i in range(count):
        path = os.path.join(folder, "%04d.bmp" % i)
        sparse_bitmap(path, side)
        paths.append(path)
    return paths


def outputs(folder):
    """How many outputs a folder holds."""
    return sum(1 for name in os.listdir(folder) if name.endswith(".vkt"))
