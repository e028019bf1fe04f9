#!/usr/bin/python3
"""Drops files on an X11 window by speaking the XDND protocol directly.

The tool is its own drag source: an unmapped window that owns XdndSelection,
sends XdndEnter, XdndPosition and XdndDrop to the target and serves the
selection as text/uri-list (and, with --text, as plain text too). No
pointer is moved and no window manager is needed. It returns once the target
has sent XdndFinished, which a target sends after its drop handler has
returned, so whatever the drop started synchronously is done by then.

Usage:
  xdnd_drop.py [options] WINDOW PATH...

WINDOW is an X window id (decimal or 0x hex). When it does not carry
XdndAware itself, the first descendant that does is used. Each PATH becomes
one line of the list: by default a percent-escaped file:///abs/path URI
ended by CRLF.

Options:
  --at X Y       drop point in WINDOW's coordinates (default: its centre)
  --text         offer plain text too (UTF8_STRING, text/plain), holding
                 the bare paths one per line, as file managers do; a target
                 may take either form
  --raw          put bytes into the URIs unescaped (spaces, UTF-8), as some
                 file managers do
  --lines        send each PATH argument as a line exactly as given (for
                 comments, other schemes, hosts); implies no escaping
  --lf           end lines with LF instead of CRLF
  --timeout S    seconds to wait for each answer (default 10)
  --verbose      tell on stderr which forms the target asked for

Exit status: 0 the drop was accepted and finished; 1 X error or no drop
target; 2 usage; 3 the target refused the drop; 4 the target did not answer
in time.
"""

import os
import select
import sys
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

XDND_VERSION = 5
URI_LIST = "text/uri-list"
TEXT_TYPES = ("UTF8_STRING", "text/plain;charset=utf-8", "text/plain")
# RFC 3986 unreserved characters plus the path separator stay as they are.
SAFE = frozenset(
    b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/")


class DropError(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


def file_uri(path, escape):
    raw = os.fsencode(os.path.abspath(path))
    if not escape:
        return b"file://" + raw
    return b"file://" + b"".join(
        bytes([c]) if c in SAFE else b"%%%02X" % c for c in raw)


def build_list(args, escape, verbatim, line_end):
    if verbatim:
        lines = [os.fsencode(a) for a in args]
    else:
        lines = [file_uri(a, escape) for a in args]
    return b"".join(line + line_end for line in lines)


def build_text(args, verbatim, line_end):
    lines = [os.fsencode(a if verbatim else os.path.abspath(a)) for a in args]
    return b"".join(line + line_end for line in lines)


def parse_args(argv):
    opts = {"at": None, "escape": True, "verbatim": False, "text": False,
            "verbose": False, "line_end": b"\r\n", "timeout": 10.0}
    rest = []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--at" and i + 2 < len(argv):
            opts["at"] = (int(argv[i + 1]), int(argv[i + 2]))
            i += 3
            continue
        if a == "--timeout" and i + 1 < len(argv):
            opts["timeout"] = float(argv[i + 1])
            i += 2
            continue
        if a == "--raw":
            opts["escape"] = False
        elif a == "--lines":
            opts["verbatim"] = True
        elif a == "--text":
            opts["text"] = True
        elif a == "--verbose":
            opts["verbose"] = True
        elif a == "--lf":
            opts["line_end"] = b"\n"
        elif a == "--":
            rest.extend(argv[i + 1:])
            break
        elif a.startswith("--"):
            raise DropError(2, "unknown option " + a)
        else:
            rest.append(a)
        i += 1
    if len(rest) < 2:
        raise DropError(2, __doc__.split("\n\n")[2])
    opts["window"] = int(rest[0], 0)
    opts["paths"] = rest[1:]
    return opts


class Source:
    def __init__(self, disp, forms, timeout, verbose=False):
        """forms: (type name, bytes) pairs, in the order offered."""
        self.d = disp
        self.timeout = timeout
        self.verbose = verbose
        self.atom = {name: disp.intern_atom(name) for name in (
            "XdndAware", "XdndProxy", "XdndSelection", "XdndEnter",
            "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
            "XdndFinished", "XdndActionCopy", "XdndTypeList", "TARGETS",
            "_XDND_DROP_TIME")}
        self.forms = [(disp.intern_atom(name), name, data)
                      for name, data in forms]
        self.root = disp.screen().root
        self.win = self.root.create_window(
            -10, -10, 1, 1, 0, X.CopyFromParent,
            event_mask=X.PropertyChangeMask)
        self.served = 0

    def server_time(self):
        # A zero-length property change yields a timestamp from the server.
        self.win.change_property(self.atom["_XDND_DROP_TIME"], Xatom.STRING,
                                 8, b"")
        ev = self.wait(lambda e: e.type == X.PropertyNotify and
                       e.window == self.win, "a server timestamp")
        return ev.time

    def find_target(self, window):
        queue = [self.d.create_resource_object("window", window)]
        while queue:
            w = queue.pop(0)
            aware = w.get_full_property(self.atom["XdndAware"],
                                        X.AnyPropertyType)
            if aware and aware.value:
                return w, int(aware.value[0])
            queue.extend(w.query_tree().children)
        raise DropError(1, "no window with XdndAware at or below 0x%x" %
                        window)

    def proxy_of(self, target):
        prop = target.get_full_property(self.atom["XdndProxy"], Xatom.WINDOW)
        if not prop or not prop.value:
            return target
        proxy = self.d.create_resource_object("window", int(prop.value[0]))
        try:
            check = proxy.get_full_property(self.atom["XdndProxy"],
                                            Xatom.WINDOW)
        except error.XError:
            return target
        if check and check.value and int(check.value[0]) == proxy.id:
            return proxy
        return target

    def send(self, dest, target, name, data):
        data = (list(data) + [0] * 5)[:5]
        ev = event.ClientMessage(window=target, client_type=self.atom[name],
                                 data=(32, data))
        dest.send_event(ev, event_mask=0, propagate=False)
        self.d.flush()

    def serve(self, ev):
        """Answers a request for the selection's contents."""
        prop = ev.property if ev.property != X.NONE else ev.target
        form = [f for f in self.forms if f[0] == ev.target]
        if ev.selection != self.atom["XdndSelection"]:
            prop = X.NONE
        elif form:
            if self.verbose:
                print("xdnd_drop: the target took %s" % form[0][1],
                      file=sys.stderr)
            ev.requestor.change_property(prop, ev.target, 8, form[0][2])
            self.served += 1
        elif ev.target == self.atom["TARGETS"]:
            ev.requestor.change_property(
                prop, Xatom.ATOM, 32,
                [self.atom["TARGETS"]] + [f[0] for f in self.forms])
        else:
            prop = X.NONE
        reply = event.SelectionNotify(time=ev.time, requestor=ev.requestor,
                                      selection=ev.selection,
                                      target=ev.target, property=prop)
        ev.requestor.send_event(reply, event_mask=0, propagate=False)
        self.d.flush()

    def wait(self, matches, what):
        deadline = time.monotonic() + self.timeout
        while True:
            while self.d.pending_events():
                ev = self.d.next_event()
                if ev.type == X.SelectionRequest:
                    self.serve(ev)
                    continue
                if matches(ev):
                    return ev
            left = deadline - time.monotonic()
            if left <= 0:
                raise DropError(4, "no answer from the target: waited for " +
                                what)
            select.select([self.d.fileno()], [], [], left)

    def client_message(self, name):
        atom = self.atom[name]
        return lambda e: (e.type == X.ClientMessage and
                          e.client_type == atom and e.window == self.win)

    def drop(self, window, at):
        target, aware_version = self.find_target(window)
        if aware_version < 3:
            raise DropError(1, "the target speaks XDND version %d" %
                            aware_version)
        version = min(XDND_VERSION, aware_version)
        dest = self.proxy_of(target)
        geometry = target.get_geometry()
        if at is None:
            at = (geometry.width // 2, geometry.height // 2)
        origin = target.translate_coords(self.root, 0, 0)
        # translate_coords gives the root's origin in the target's space.
        root_x, root_y = at[0] - origin.x, at[1] - origin.y

        stamp = self.server_time()
        self.win.set_selection_owner(self.atom["XdndSelection"], stamp)
        if self.d.get_selection_owner(self.atom["XdndSelection"]) != self.win:
            raise DropError(1, "could not own XdndSelection")

        types = [f[0] for f in self.forms]
        if len(types) > 3:
            self.win.change_property(self.atom["XdndTypeList"], Xatom.ATOM,
                                     32, types)
        self.send(dest, target, "XdndEnter",
                  [self.win.id, version << 24 | (len(types) > 3)] +
                  types[:3])
        self.send(dest, target, "XdndPosition",
                  [self.win.id, 0, (root_x << 16) | (root_y & 0xFFFF), stamp,
                   self.atom["XdndActionCopy"]])
        status = self.wait(self.client_message("XdndStatus"), "XdndStatus")
        if not status.data[1][1] & 1:
            self.send(dest, target, "XdndLeave", [self.win.id])
            raise DropError(3, "the target refused the drop at (%d, %d)" % at)
        self.send(dest, target, "XdndDrop", [self.win.id, 0, stamp])
        finished = self.wait(self.client_message("XdndFinished"),
                             "XdndFinished")
        if version >= 5 and not finished.data[1][1] & 1:
            raise DropError(3, "the target did not take the dropped data")
        if not self.served:
            raise DropError(3, "the target finished without asking for the "
                            "list")


def main(argv):
    try:
        opts = parse_args(argv)
        forms = [(URI_LIST, build_list(opts["paths"], opts["escape"],
                                       opts["verbatim"], opts["line_end"]))]
        if opts["text"]:
            text = build_text(opts["paths"], opts["verbatim"],
                              opts["line_end"])
            forms += [(name, text) for name in TEXT_TYPES]
        disp = display.Display()
        try:
            Source(disp, forms, opts["timeout"], opts["verbose"]).drop(
                opts["window"], opts["at"])
        finally:
            disp.close()
    except DropError as e:
        print("xdnd_drop: %s" % e, file=sys.stderr)
        return e.status
    except (error.DisplayError, error.XError, ValueError) as e:
        print("xdnd_drop: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
