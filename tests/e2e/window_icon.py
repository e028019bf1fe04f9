#!/usr/bin/python3
"""Checks that the window program shows the desktop entry's picture as its
window icon: starts the program on a private X server, finds its window by
its class, and compares the window's _NET_WM_ICON with the PNG.

Usage:
  window_icon.py PROGRAM ICON_PNG

Exit status 0 when the window carries exactly that picture, pixel for pixel.
Needs Xvfb, ImageMagick's convert (to decode the PNG) and python3-xlib.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import Xatom, display as xdisplay

from screen_checks import Failure, start_xvfb

WINDOW_CLASS = "brassfinch"




def find_window(connection, program):
    """The top-level window whose WM_CLASS names the program's class."""
    root = connection.screen().root
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise Failure("the program ended with %s before its window "
                          "appeared" % program.returncode)
        for window in root.query_tree().children:
            try:
                names = window.get_wm_class()
            except Exception:  # the window went away meanwhile
                continue
            if names and WINDOW_CLASS in names:
                return window
        time.sleep(0.05)
    raise Failure("no window of class %r" % WINDOW_CLASS)


def window_icons(connection, window):
    """The pictures of _NET_WM_ICON: {(width, height): [ARGB, ...]}."""
    atom = connection.intern_atom("_NET_WM_ICON")
    deadline = time.monotonic() + 10
    while True:
        prop = window.get_full_property(atom, Xatom.CARDINAL)
        if prop is not None or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    if prop is None:
        raise Failure("the window has no _NET_WM_ICON")
    values = list(prop.value)
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        pixels = values[2:2 + width * height]
        if len(pixels) != width * height:
            raise Failure("_NET_WM_ICON is cut short")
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
    if len(rgba) != 4 * width * height:
        raise Failure("convert gave %d bytes for %dx%d" % (len(rgba), width,
                                                            height))
    pixels = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 |
              rgba[i + 2] for i in range(0, len(rgba), 4)]
    return (width, height), pixels


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program_path, png = os.path.abspath(sys.argv[1]), sys.argv[2]
    size, expected = png_pixels(png)
    work = tempfile.mkdtemp()
    xvfb = program = None
    try:
        xvfb, name = start_xvfb(os.path.join(work, "xvfb.log"), "800x600x24")
        env = dict(os.environ, DISPLAY=name, HOME=work)
        program = subprocess.Popen([program_path], env=env, cwd=work,
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        connection = xdisplay.Display(name)
        window = find_window(connection, program)
        icons = window_icons(connection, window)
        if size not in icons:
            raise Failure("no %dx%d picture in _NET_WM_ICON, only %s" % (
                size + (sorted(icons),)))
        differ = sum(1 for a, b in zip(icons[size], expected) if a != b)
        if differ:
            raise Failure("%d of the window icon's pixels differ from %s" %
                          (differ, png))
        print("the window's icon is %s (%dx%d)" % ((os.path.basename(png),) +
                                                   size))
        connection.close()
        return 0
    except Failure as failure:
        print("window icon: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        if xvfb:
            xvfb.terminate()
            try:
                xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                xvfb.kill()
                xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
