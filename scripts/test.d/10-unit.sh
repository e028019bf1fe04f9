#!/usr/bin/env bash
# The whole build with warnings as errors, then the unit tests.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
# Every C++ file of the tree laid out as .clang-format says
# (clang-format -i FILE lays one out so).
if [ -d .git ] || [ -f .git ]; then
  git ls-files -z '*.cpp' '*.h'
else
  find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run -Werror
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_WERROR=ON \
  -DBRASSFINCH_CORPUS_DIR="${BRASSFINCH_CORPUS_DIR-$BRASSFINCH_ROOT/../shared/corpus}"
cmake --build build/ci -j "$BRASSFINCH_JOBS"
ctest --test-dir build/ci -j "$BRASSFINCH_JOBS" --output-on-failure
# The same unit tests once more with the scaler's vector loops turned off,
# so that the plain forms every build keeps are tested too.
cmake -S . -B build/ci-plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_WERROR=ON -DBRASSFINCH_SIMD=OFF \
  -DBRASSFINCH_CORPUS_DIR="${BRASSFINCH_CORPUS_DIR-$BRASSFINCH_ROOT/../shared/corpus}"
cmake --build build/ci-plain -j "$BRASSFINCH_JOBS" --target brassfinch_tests
build/ci-plain/tests/brassfinch_tests --gtest_brief=1
