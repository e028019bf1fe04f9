#!/usr/bin/env bash
# The Linux window program end to end: real drops, clicks and keys, each
# test on a private X server that the test harness (tests/e2e/harness)
# starts and stops. Keeps a screenshot in build/artifacts/linux-window.png,
# and those of the results area in build/artifacts/linux-results-*.png.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_WERROR=ON >/dev/null
e2e=build/ci/tests/e2e/brassfinch_e2e
if ! cmake --build build/ci -j "$BRASSFINCH_JOBS" --target brassfinch_e2e ||
  [ ! -x "$e2e" ] || [ ! -x build/ci/brassfinch ]; then
  echo "The window program or its tests were not built (see the configure" \
    "messages: FLTK, X11 and GoogleTest are needed)." >&2
  exit 1
fi

export BRASSFINCH_ARTIFACTS="$BRASSFINCH_ROOT/build/artifacts"
# Debian's Xlib and GTK bindings are there for the system's Python only.
python=/usr/bin/python3
timeout 300 $python tests/e2e/with_x.py -- "$e2e"
# Drags carried by the pointer from a GTK drag source, and conversions long
# enough to drop and close during them.
timeout 600 $python tests/e2e/linux_drag_test.py build/ci/brassfinch
# Files named on the window's command line, as "Open with" gives them.
timeout 120 $python tests/e2e/linux_command_line_test.py build/ci/brassfinch
echo "screenshot: build/artifacts/linux-window.png"
# The results area read back from screenshots.
timeout 300 $python tests/e2e/linux_results_test.py build/ci/brassfinch
timeout 120 $python tests/e2e/linux_picture_test.py build/ci/brassfinch
# "Save as..." through the system's save dialog, and a MIDI file dropped.
timeout 180 $python tests/e2e/linux_save_as_test.py build/ci/brassfinch
# The list: folders in a drop's lines, the whole path in a tooltip, Copy
# read back from the clipboard, "Not converted only".
timeout 300 $python tests/e2e/linux_lines_test.py build/ci/brassfinch
echo "screenshots: build/artifacts/linux-results-*.png"
# A drop of 2,000 pictures: the window answers throughout, Close ends it.
timeout 300 $python tests/e2e/linux_many_files_test.py build/ci/brassfinch
