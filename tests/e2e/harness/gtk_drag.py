#!/usr/bin/python3
"""Drags files onto an X11 window as a person does: from a GTK 3 drag
source that the pointer presses, carries across the screen and releases.

Unlike a source that speaks the drop protocol by itself, this one is a real
toolkit drag: GTK grabs the pointer when the drag starts, and the pointer's
motion, the release and the ungrab reach the target's toolkit too, which
then decides which of its widgets is under the pointer. The pointer is moved
through the XTEST extension, in small steps a few milliseconds apart.

Usage:
  gtk_drag.py [options] WINDOW X Y PATH...

WINDOW is the target's X window id (decimal or 0x hex); X Y the release
point in its coordinates. Each PATH is offered as one file:// URI of a
text/uri-list.

Options:
  --text        offer plain text too (bare paths), as file managers do
  --timeout S   seconds to wait for the target's answer (default 10)

Prints "answered after N.NNN s" (from the release to the target's answer)
on stdout. Exit status: 0 the target took the drop and finished with it;
1 X or GTK error; 2 usage; 3 the target refused the drop; 4 no answer in
time.
"""

import os
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

from Xlib import X, display as xdisplay  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

SOURCE_SIZE = 40
SOURCE_AT = (4, 4)  # root coordinates of the source's top left corner
STEPS = 12
STEP_MS = 12


def file_uri(path):
    return GLib.filename_to_uri(os.path.abspath(path), None)


class Drag:
    def __init__(self, target, x, y, paths, text, timeout):
        self.paths = paths
        self.timeout = timeout
        self.status = None
        self.served = False
        self.released_at = None
        self.x = xdisplay.Display()
        window = self.x.create_resource_object("window", target)
        root = self.x.screen().root
        at = root.translate_coords(window, x, y)
        self.target = (at.x, at.y)

        self.window = Gtk.Window(type=Gtk.WindowType.POPUP)
        self.window.move(*SOURCE_AT)
        self.window.set_default_size(SOURCE_SIZE, SOURCE_SIZE)
        box = Gtk.EventBox()
        box.add(Gtk.Label(label="drag"))
        self.window.add(box)
        box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [],
                            Gdk.DragAction.COPY)
        box.drag_source_add_uri_targets()
        if text:
            box.drag_source_add_text_targets()
        box.connect("drag-data-get", self.on_data_get)
        box.connect("drag-failed", self.on_failed)
        box.connect("drag-end", self.on_end)
        self.window.connect("map-event", self.on_mapped)
        self.window.show_all()

    def on_data_get(self, _widget, _context, data, _info, _time):
        self.served = True
        if data.get_target().name() == "text/uri-list":
            data.set_uris([file_uri(p) for p in self.paths])
        else:
            data.set_text("".join(os.path.abspath(p) + "\n"
                                  for p in self.paths), -1)

    def on_failed(self, _widget, _context, _result):
        self.finish(3)
        return True  # no animation of the icon flying back

    def on_end(self, _widget, _context):
        # Also after drag-failed. A target that finishes without having
        # asked for the data refused the drop too.
        self.finish(0 if self.served else 3)

    def finish(self, status):
        if self.status is None:
            self.status = status
            if self.released_at is not None:
                print("answered after %.3f s" %
                      (time.monotonic() - self.released_at), flush=True)
            Gtk.main_quit()

    def on_mapped(self, *_args):
        # Let the server and GTK settle before the press.
        GLib.timeout_add(50, self.press)
        return False

    def fake(self, kind, detail=0, x=None, y=None):
        if x is None:
            xtest.fake_input(self.x, kind, detail)
        else:
            xtest.fake_input(self.x, kind, x=x, y=y)
        self.x.sync()

    def press(self):
        start = (SOURCE_AT[0] + SOURCE_SIZE // 2,
                 SOURCE_AT[1] + SOURCE_SIZE // 2)
        self.fake(X.MotionNotify, x=start[0], y=start[1])
        self.fake(X.ButtonPress, 1)
        self.moves = [
            (start[0] + (self.target[0] - start[0]) * i // STEPS,
             start[1] + (self.target[1] - start[1]) * i // STEPS)
            for i in range(1, STEPS + 1)]
        # A few moves on the spot, as a hand never rests still: the target
        # answers each position before the release.
        self.moves += [(self.target[0] + dx, self.target[1])
                       for dx in (1, 0, 1, 0)]
        GLib.timeout_add(STEP_MS, self.move)
        return False

    def move(self):
        if self.moves:
            x, y = self.moves.pop(0)
            self.fake(X.MotionNotify, x=x, y=y)
            return True
        GLib.timeout_add(60, self.release)
        return False

    def release(self):
        self.released_at = time.monotonic()
        self.fake(X.ButtonRelease, 1)
        GLib.timeout_add(int(self.timeout * 1000), self.give_up)
        return False

    def give_up(self):
        if self.status is None:
            self.status = 4
            print("no answer after %.1f s" % self.timeout, flush=True)
            Gtk.main_quit()
        return False


def main(argv):
    text = False
    timeout = 10.0
    while argv and argv[0].startswith("--"):
        option = argv.pop(0)
        if option == "--text":
            text = True
        elif option == "--timeout" and argv:
            timeout = float(argv.pop(0))
        else:
            print(__doc__, file=sys.stderr)
            return 2
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        target = int(argv[0], 0)
        x, y = int(argv[1]), int(argv[2])
    except ValueError:
        print(__doc__, file=sys.stderr)
        return 2
    if not Gtk.init_check(None)[0]:
        print("cannot open the display", file=sys.stderr)
        return 1
    drag = Drag(target, x, y, argv[3:], text, timeout)
    # Never hang: the whole drag, answer included, has a bound.
    GLib.timeout_add(int((timeout + 10) * 1000), drag.give_up)
    Gtk.main()
    return drag.status if drag.status is not None else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
