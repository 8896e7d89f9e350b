#!/usr/bin/env bash
# Fuzzes one of the file readers with libFuzzer (Debian clang) for a fixed time, under
# AddressSanitizer and UndefinedBehaviorSanitizer. Not part of the test suite: it is run by
# hand, and prints what it ran and what it found.
#
#   bench/fuzz.sh mps|smtlib [SECONDS]        (60 s unless given)
#
# The seed corpus: the LPs of lrabench-export --format mps for a few parameter sets (block
# prefixes too), and GLPK's example .mps files where glpk-utils is installed. The corpus
# grows in build/fuzz/TARGET/corpus across runs; findings (crash-*, leak-*, timeout-*) land
# in build/fuzz/TARGET/findings, and the status is 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: bench/fuzz.sh mps|smtlib [SECONDS]}
seconds=${2:-60}
case "$target" in
mps) sources=(bench/fuzz_mps.cpp reader/decimal.cpp reader/mps_model.cpp reader/mps_reader.cpp) ;;
smtlib)
  # The whole front end: reader, mapping, both engines, certificates.
  mapfile -t sources < <(git ls-files 'numbers/*.cpp' 'problem/*.cpp' 'simplex/*.cpp' \
    'certify/*.cpp' 'hybrid/*.cpp' 'limits/*.cpp' 'reader/*.cpp' 'solve/*.cpp')
  sources=(bench/fuzz_smtlib.cpp "${sources[@]}" -fopenmp -lflint)
  ;;
*)
  echo "fuzz: unknown target $target (mps, smtlib)" >&2
  exit 2
  ;;
esac
out=build/fuzz/$target
mkdir -p "$out/corpus" "$out/findings"
# shellcheck disable=SC2046
# version/version.h is written by CMake's configure step: the release build's copy.
[ -f build/release/include/version/version/version.h ] || cmake --preset release >/dev/null
# simplex/flint_library.cpp opens FLINT by the soname that the configure step found.
soname=$(sed -n 's/^FLINT_SONAME:INTERNAL=//p' build/release/CMakeCache.txt)
clang++ -DLRABENCH_FLINT_SONAME="\"$soname\"" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I. -Ibuild/release/include/version "${sources[@]}" $(pkg-config --cflags --libs gmpxx gmp) -o "$out/fuzz_$target"

exporter=build/release/lrabench-export
if [ -x "$exporter" ] && [ "$target" = smtlib ]; then
  for params in "3 3 6 3 5" "2 0 3 2 4" "2 4 8 8 1" "2 5 4 1 2147483647" "1 6 10 5 100"; do
    dir=$(mktemp -d)
    # shellcheck disable=SC2086
    "$exporter" -o "$dir" $params >/dev/null 2>&1 || true
    for f in "$dir"/*.smt2; do
      [ -e "$f" ] && cp "$f" "$out/corpus/export-${params// /_}-$(basename "$f")"
    done
    rm -rf "$dir"
  done
  cp tests/solve/scripts/*.smt2 "$out/corpus/"
elif [ -x "$exporter" ]; then
  for params in "2 3 6 3 5" "2 2 4 2 1" "1 4 8 4 2147483647" "1 0 3 1 10" "1 6 0 1 10"; do
    for block in 1 2; do
      dir=$(mktemp -d)
      # shellcheck disable=SC2086
      "$exporter" --format mps --block "$block" -o "$dir" $params >/dev/null 2>&1 || true
      for f in "$dir"/*.mps; do
        [ -e "$f" ] && cp "$f" "$out/corpus/export-${params// /_}-b$block-$(basename "$f")"
      done
      rm -rf "$dir"
    done
  done
fi
if [ "$target" = mps ] && [ -d /usr/share/doc/glpk-utils/examples ]; then
  cp /usr/share/doc/glpk-utils/examples/*.mps "$out/corpus/" 2>/dev/null || true
fi

echo "fuzz: $target for $seconds s from $(find "$out/corpus" -type f | wc -l) corpus files"
status=0
dict=()
[ -f "bench/fuzz_$target.dict" ] && dict=(-dict="bench/fuzz_$target.dict")
max_len=65536
# Scripts decide what they declare: a long one asks for tableaux beyond the RSS limit.
[ "$target" = smtlib ] && max_len=8192
OMP_NUM_THREADS=1 "$out/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -max_len=$max_len -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/findings/" "$out/corpus" >"$out/last.log" 2>&1 || status=$?
grep -E '^#[0-9]+ +DONE|^Done [0-9]+ runs|ERROR|SUMMARY' "$out/last.log" || tail -5 "$out/last.log"
findings=$(find "$out/findings" -type f | wc -l)
echo "fuzz: $findings findings in $out/findings; corpus now $(find "$out/corpus" -type f | wc -l) files"
[ "$status" -eq 0 ] && [ "$findings" -eq 0 ]
