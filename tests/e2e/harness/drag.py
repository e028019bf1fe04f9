"""Files dropped on a window by the two drag sources, each run as a
program of its own:
  drop      the direct source (xdnd_drop.py): speaks XDND itself, moves no
            pointer; returns once the window has finished with the drop
  drag      a GTK 3 drag source (gtk_drag.py) pressed, carried and
            released by the pointer, as a person drags from a file manager
Debian's Xlib and GTK bindings are there for /usr/bin/python3 only.
"""

import os
import re
import subprocess

from .checks import check

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
DROP_TOOL = os.path.join(HERE, "xdnd_drop.py")
DRAG_TOOL = os.path.join(HERE, "gtk_drag.py")


def drop(window, paths, at=None, options=()):
    """Drops the files on the window (at a point of its client area, by
    default its centre); fails unless the window took the drop."""
    args = [PYTHON, DROP_TOOL] + list(options)
    if at:
        args += ["--at", str(at[0]), str(at[1])]
    result = subprocess.run(args + [str(window)] + [str(p) for p in paths],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0,
          "the drop failed (%d): %s" % (result.returncode, result.stderr))


def drag(window, point, paths, text=False):
    """Drags the files with the pointer and releases them at `point`;
    returns the drag source's exit status (0: taken and finished) and the
    seconds from the release to the window's answer, or None. With `text`
    the source offers bare paths as plain text too, as file managers do."""
    args = [PYTHON, DRAG_TOOL]
    if text:
        args.append("--text")
    args += [str(window), str(point[0]), str(point[1])] + [str(p) for p in
                                                           paths]
    source = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    try:
        out, _ = source.communicate(timeout=60)
    finally:
        if source.poll() is None:
            source.kill()
            source.wait()
    answered = re.search(r"answered after ([0-9.]+) s", out or "")
    return source.returncode, float(answered.group(1)) if answered else None
