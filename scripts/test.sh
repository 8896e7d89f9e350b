#!/usr/bin/env bash
# Builds and runs every test: the suite on the optimised build (unit, end-to-end, thread
# invariance, bad input, the differential comparisons with z3 and cvc5 and with the exact LP
# solvers esolver and glpsol), the suite under AddressSanitizer with UndefinedBehaviorSanitizer,
# the parallel pivot under ThreadSanitizer and a run under valgrind's memcheck, then the C++
# files against .clang-format. One part alone: scripts/test.sh release|asan|tsan|memcheck|format
set -euo pipefail
cd "$(dirname "$0")/.."

release() {
  ctest --preset release
}

asan() {
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  ctest --preset asan
}

tsan() {
  bash scripts/tsan.sh
}

memcheck() {
  bash scripts/memcheck.sh
}

format() {
  bash scripts/format.sh --check
}

bash scripts/setup.sh
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(release asan tsan memcheck format)
for part in "${parts[@]}"; do
  echo "== test: $part"
  start=$(date +%s)
  "$part"
  echo "== test: $part passed in $(( $(date +%s) - start )) s"
done
