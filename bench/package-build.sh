#!/usr/bin/env bash
# Builds the benchmarks with the flags the Debian packages are built with
# (dpkg-buildflags with every hardening option, as scripts/test.d/60-package.sh
# builds them) into the folder given (build/bench-package by default), then
# runs them; further arguments go to the benchmark program, for example
# --benchmark_filter='picture/.*-stretch'.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath -m "${1:-$root/build/bench-package}")
shift || true
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_REQUIRE_PICTURES=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$folder" -j "${BRASSFINCH_JOBS:-$(nproc)}" --target brassfinch_bench
echo "flags: $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
"$folder/brassfinch_bench" "$@"
