"""The end-to-end test harness: what the tests of both window programs,
the sound output and the Windows build share.

A test file is a unittest file that imports from here and ends with
`harness.main(__doc__, ARGUMENTS)`, which takes its arguments from the
command line and runs its tests:

    checks      check(), Failure, wait_for(), read(), write(), step(),
                temporaries(), check_old_or_whole() (after a signal)
    xserver     xvfb() and window_manager(): a private X server and twm
    program     linux_window(): the Linux window program for one test
    wine        wine_prefix(): a private Wine prefix and its programs
    pulse       pulse_server(): a private PulseAudio server on a null sink
    drag        drop() (direct XDND) and drag() (a GTK drag by the pointer)
    window      find_window(), click(), press_key(), close_box(), ...
    screen      screenshot(), check_logo_shown(), read_lines() (OCR),
                tab_until_focused()
    fixtures    files to drop: pictures, logos, tunes, a slow picture
    pe          a Windows program's resources and imports
    fltk_layout, win32_layout   where the controls of each window are

Every context manager ends what it started in one `finally`. Screenshots
are kept only in the artefact folder (`artifact()`).
"""

import argparse
import os
import signal
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))

ARGS = argparse.Namespace()


def artifact(name):
    """The path under which to keep a screenshot: in BRASSFINCH_ARTIFACTS,
    or else the build's artefact folder build/artifacts of the tree."""
    folder = os.environ.get("BRASSFINCH_ARTIFACTS") or os.path.join(
        ROOT, "build", "artifacts")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def main(doc, arguments=()):
    """Takes the test file's positional arguments (names, each stored in
    ARGS as an absolute path or as given) and runs its tests; further
    arguments go to unittest (-v, -k PATTERN, TestClass.test_name)."""
    argv = sys.argv[1:]
    if len(argv) < len(arguments) or any(a in ("-h", "--help")
                                         for a in argv[:len(arguments)]):
        print(doc, file=sys.stderr)
        sys.exit(2)
    for name, value in zip(arguments, argv):
        setattr(ARGS, name,
                os.path.abspath(value) if os.path.exists(value) else value)
    # A stage's timeout ends the tests by SIGTERM: every finally still runs.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    unittest.main(module="__main__", argv=[sys.argv[0]] +
                  argv[len(arguments):], verbosity=2)
