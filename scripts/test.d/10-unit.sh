#!/usr/bin/env bash
# The whole build with warnings as errors, then the unit tests.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_WERROR=ON \
  -DBRASSFINCH_CORPUS_DIR="${BRASSFINCH_CORPUS_DIR-$BRASSFINCH_ROOT/../shared/corpus}"
cmake --build build/ci -j "$BRASSFINCH_JOBS"
ctest --test-dir build/ci -j "$BRASSFINCH_JOBS" --output-on-failure
