#!/usr/bin/python3
"""Checks that the window program shows the desktop entry's picture as its
window icon: starts the program on a private X server, finds its window by
its class, and compares the window's _NET_WM_ICON with the PNG.

Usage:
  window_icon_test.py PROGRAM ICON_PNG [unittest arguments]

Needs Xvfb, ImageMagick's convert (to decode the PNG) and python3-xlib.
"""

import subprocess
import time
import unittest

from Xlib import Xatom, display as xdisplay

import harness
from harness.checks import Failure, check
from harness.program import linux_window
from harness.xserver import xvfb

WINDOW_CLASS = "brassfinch"


def window_of_class(connection, process, name):
    """The top-level window whose WM_CLASS names the program's class."""
    root = connection.screen().root
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        check(process.poll() is None,
              "the program ended with %s before its window appeared" %
              process.returncode)
        for window in root.query_tree().children:
            try:
                names = window.get_wm_class()
            except Exception:  # the window went away meanwhile
                continue
            if names and name in names:
                return window
        time.sleep(0.05)
    raise Failure("no window of class %r" % name)


def window_icons(connection, window):
    """The pictures of _NET_WM_ICON: {(width, height): [ARGB, ...]}."""
    atom = connection.intern_atom("_NET_WM_ICON")
    deadline = time.monotonic() + 10
    while True:
        prop = window.get_full_property(atom, Xatom.CARDINAL)
        if prop is not None or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    check(prop is not None, "the window has no _NET_WM_ICON")
    values = list(prop.value)
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        pixels = values[2:2 + width * height]
        check(len(pixels) == width * height, "_NET_WM_ICON is cut short")
        icons[(width, height)] = pixels
        values = values[2 + width * height:]
    return icons


def png_pixels(png):
    """The PNG's size and pixels as ARGB values, decoded by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", png], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    rgba = subprocess.run(["convert", png, "-depth", "8", "rgba:-"],
                          check=True, capture_output=True).stdout
    check(len(rgba) == 4 * width * height,
          "convert gave %d bytes for %dx%d" % (len(rgba), width, height))
    pixels = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 |
              rgba[i + 2] for i in range(0, len(rgba), 4)]
    return (width, height), pixels


class WindowIconTest(unittest.TestCase):
    def test_the_window_shows_the_desktop_entrys_picture(self):
        size, expected = png_pixels(harness.ARGS.icon)
        server = self.enterContext(xvfb("800x600x24"))
        with linux_window(harness.ARGS.program) as program:
            connection = xdisplay.Display(server.display)
            try:
                window = window_of_class(connection, program.process,
                                         WINDOW_CLASS)
                icons = window_icons(connection, window)
            finally:
                connection.close()
        check(size in icons, "no %dx%d picture in _NET_WM_ICON, only %s" % (
            size + (sorted(icons),)))
        differ = sum(1 for a, b in zip(icons[size], expected) if a != b)
        check(not differ, "%d of the window icon's pixels differ from %s" %
              (differ, harness.ARGS.icon))
        print("the window's icon is the picture (%dx%d)" % size)


if __name__ == "__main__":
    harness.main(__doc__, ["program", "icon"])
