#!/usr/bin/env bash
# The Windows program and the unit tests, cross-built with mingw-w64, then
# run under Wine on a private X server.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBRASSFINCH_WERROR=ON \
  -DBRASSFINCH_CORPUS_DIR="${BRASSFINCH_CORPUS_DIR-$BRASSFINCH_ROOT/../shared/corpus}"
cmake --build build/win -j "$BRASSFINCH_JOBS" --target brassfinch brassfinch_tests \
  brassfinch-convert \
  render_tone play_wav
export BRASSFINCH_ARTIFACTS="$BRASSFINCH_ROOT/build/artifacts"
# Debian's Xlib module is there for the system's Python only.
python=/usr/bin/python3
$python tests/e2e/wine_window_test.py build/win
# The zip of the programs with the README and the licence, and the version
# and icon each program carries.
(cd build/win && cpack -G ZIP >/dev/null)
$python tests/e2e/windows_package_test.py build/win
# Drops and Close while a long conversion runs on the program's queue.
$python tests/e2e/wine_queue_test.py build/win
$python tests/e2e/wine_names_test.py build/win
# Files given on the command lines of both programs, and the command line's
# exit statuses.
$python tests/e2e/wine_command_line_test.py build/win \
  "$(sed -n 's/^project(brassfinch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
# Play after a tune is converted: no hang, and a clean end.
$python tests/e2e/wine_play_test.py build/win
# "Save as..." through the system's save dialog, and a MIDI file dropped.
$python tests/e2e/wine_save_as_test.py build/win
# The list: folders in a drop's lines, the whole path in a tooltip, Copy
# read back from Wine's clipboard through X, "Not converted only".
$python tests/e2e/wine_lines_test.py build/win
# The "Picture" row and "Convert again", with the pointer at 96 DPI and by
# Tab at 192 DPI, read from screenshots.
$python tests/e2e/wine_picture_test.py build/win
# A drop of 2,000 pictures: the window answers throughout, Close ends it.
$python tests/e2e/wine_many_files_test.py build/win
