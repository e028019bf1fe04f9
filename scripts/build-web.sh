#!/usr/bin/env bash
# Builds the converter's web page: the core in WebAssembly and the page's
# files, into the folder given (build/web by default). Further arguments
# go to CMake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/web}")
shift || true
# The compiler's own scripts look for Debian's JavaScript modules there,
# whichever node runs them.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S "$root" -B "$root/build/web-wasm" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DBRASSFINCH_WEB_OUTPUT="$out" "$@" >/dev/null
cmake --build "$root/build/web-wasm" -j "${BRASSFINCH_JOBS:-$(nproc)}"
