#!/usr/bin/env bash
# A short fuzzing run of every reader under AddressSanitizer and UBSan. Each
# target starts from its seed corpus in fuzz/corpus/NAME (the seeds are
# replayed first) and runs for BRASSFINCH_FUZZ_SECONDS; any crash, leak,
# timeout or sanitizer report fails the stage and leaves the input that found
# it under build/fuzz/findings/NAME.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
seconds=${BRASSFINCH_FUZZ_SECONDS:-20}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DBRASSFINCH_FUZZ=ON -DBRASSFINCH_WERROR=ON \
  >/dev/null
cmake --build build/fuzz -j "$BRASSFINCH_JOBS" --target fuzzers
targets=$(cat build/fuzz/fuzz/targets.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for name in $targets; do
  mkdir -p "$work/$name/corpus" "$work/$name/findings"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/corpus/"
  (
    cd "$work/$name/findings"
    "$BRASSFINCH_ROOT/build/fuzz/fuzz/$name" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -max_len=4096 \
      -print_final_stats=1 "$work/$name/corpus" >"$work/$name/log" 2>&1
  ) &
  pids+=($!)
done

status=0
set -- $targets
for pid in "${pids[@]}"; do
  name=$1
  shift
  if wait "$pid"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log")
    echo "$name: ${runs:-?} runs, no finding"
  else
    status=1
    echo "$name: FINDING"
    tail -n 40 "$work/$name/log"
    mkdir -p "build/fuzz/findings/$name"
    cp -r "$work/$name/findings/." "build/fuzz/findings/$name/"
  fi
done
exit $status
