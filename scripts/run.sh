#!/usr/bin/env bash
# Installs what is missing, builds the converter and opens its window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh window
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=Release
if ! cmake --build build/app -j "$(nproc)" --target brassfinch ||
  [ ! -x build/app/brassfinch ]; then
  echo "The window program was not built (see the configure messages above)." >&2
  exit 1
fi
exec build/app/brassfinch
