#!/usr/bin/env bash
# The Linux window program end to end: a private X server, real drops,
# clicks and keys. Keeps a screenshot in build/artifacts/linux-window.png,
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

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it accepts
# clients. Without -noreset it resets whenever its last client leaves, as
# between two tests, and refuses connections while it does.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi

mkdir -p "$work/home" build/artifacts
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export HOME="$work/home"
export BRASSFINCH_ARTIFACTS="$BRASSFINCH_ROOT/build/artifacts"
timeout 300 "$e2e"
# Drags carried by the pointer from a GTK drag source, and conversions long
# enough to drop and close during them. Debian's GTK bindings are there for
# the system's Python only.
timeout 600 /usr/bin/python3 tests/e2e/linux_drag_tests.py build/ci/brassfinch
# Files named on the window's command line, as "Open with" gives them.
timeout 120 /usr/bin/python3 tests/e2e/linux_command_line_tests.py build/ci/brassfinch
echo "screenshot: build/artifacts/linux-window.png"
# The results area read back from screenshots, on X servers of its own.
timeout 300 /usr/bin/python3 tests/e2e/results_e2e.py build/ci/brassfinch \
  build/artifacts
echo "screenshots: build/artifacts/linux-results-*.png"
