#!/usr/bin/env bash
# The unit tests and the command-line table again, under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRASSFINCH_WERROR=ON -DBRASSFINCH_SANITIZE=ON \
  -DBRASSFINCH_CORPUS_DIR="${BRASSFINCH_CORPUS_DIR-$BRASSFINCH_ROOT/../shared/corpus}"
cmake --build build/asan -j "$BRASSFINCH_JOBS" --target brassfinch_tests \
  brassfinch-convert
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -L 'unit|cli' -j "$BRASSFINCH_JOBS" --output-on-failure
