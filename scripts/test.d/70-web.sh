#!/usr/bin/env bash
# The converter's web page: the core built to WebAssembly, then the page in
# a headless Chromium driven through its DevTools protocol, its outputs
# held against brassfinch-convert's for the same files and settings.
# Keeps build/artifacts/web-*.png.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
bash scripts/build-web.sh build/web -DBRASSFINCH_WERROR=ON
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_WERROR=ON >/dev/null
cmake --build build/ci -j "$BRASSFINCH_JOBS" --target brassfinch-convert
mkdir -p build/artifacts
BRASSFINCH_ARTIFACTS="$BRASSFINCH_ROOT/build/artifacts" \
  BRASSFINCH_CORPUS_DIR="${BRASSFINCH_CORPUS_DIR-$BRASSFINCH_ROOT/../shared/corpus}" \
  timeout 900 /usr/bin/python3 tests/web/page_test.py build/web \
  build/ci/brassfinch-convert
echo "screenshots: build/artifacts/web-*.png"
