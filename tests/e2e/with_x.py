#!/usr/bin/python3
"""Runs a command on a private X server, started and stopped by the test
harness, and exits with the command's status.

Usage:
  with_x.py [--wm] [--screen WxHxD] [--] COMMAND [ARG...]

DISPLAY names the server for the command, and HOME a temporary folder; with
--wm twm manages the screen. The server (and twm) end when the command
does, however it ends.
"""

import os
import subprocess
import sys
import signal
import tempfile

from harness.xserver import window_manager, xvfb


def main(argv):
    screen = "1280x1024x24"
    manage = False
    while argv and argv[0].startswith("--"):
        option = argv.pop(0)
        if option == "--":
            break
        if option == "--wm":
            manage = True
        elif option == "--screen" and argv:
            screen = argv.pop(0)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="brassfinch-home-") as home, \
            xvfb(screen) as server:
        env = dict(os.environ, HOME=home)
        if manage:
            with window_manager(server):
                return subprocess.run(argv, env=env).returncode
        return subprocess.run(argv, env=env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
