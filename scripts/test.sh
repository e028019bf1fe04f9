#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: each
# stage in scripts/test.d in turn. Exits non-zero when any stage fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh test || exit 1

export BRASSFINCH_ROOT=$root
export BRASSFINCH_JOBS=${BRASSFINCH_JOBS:-$(nproc)}
passed=0
failed=0
failures=()
for stage in scripts/test.d/*.sh; do
  name=$(basename "$stage" .sh)
  echo "=== $name"
  start=$(date +%s)
  if bash "$stage"; then
    passed=$((passed + 1))
    echo "=== $name: passed in $(( $(date +%s) - start )) s"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "=== $name: FAILED after $(( $(date +%s) - start )) s"
  fi
done
[ $failed -eq 0 ] || echo "failed stages: ${failures[*]}"
echo "stages: $passed passed, $failed failed"
[ $failed -eq 0 ]
