#!/usr/bin/env bash
# The Linux sound output end to end: a PulseAudio server of the test's own
# on a null sink, a rendered tune played through it and recorded from the
# sink's monitor, a stop, and no server at all; then the same for the Play
# button of the window program, on a private X server.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_WERROR=ON >/dev/null
cmake --build build/ci -j "$BRASSFINCH_JOBS" --target render_tone play_wav brassfinch
if ! grep -q 'libpulse-simple' build/ci/CMakeCache.txt; then
  echo "The sound output was built without PulseAudio (see the configure" \
    "messages: libpulse-dev is needed)." >&2
  exit 1
fi
export BRASSFINCH_ARTIFACTS="$BRASSFINCH_ROOT/build/artifacts"
# Debian's numpy is there for the system's Python only.
timeout 300 /usr/bin/python3 tests/e2e/sound_output_test.py build/ci/tests/tools
# The window's Play button, heard through the same kind of server.
timeout 300 /usr/bin/python3 tests/e2e/linux_play_test.py build/ci/brassfinch \
  build/ci/tests/tools
echo "screenshots: build/artifacts/linux-play-*.png"
