#!/usr/bin/env bash
# Fuzzes the SMT-LIB 2 front end and the MPS reader with libFuzzer for a fixed time each:
#
#     bash bench/fuzz.sh SECONDS [smtlib|mps ...]
#
# Builds build/fuzz with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# seeds each target's corpus with the exports of lrabench-export (and the hand-written
# scripts of tests/solve/scripts), then runs every target on one process and one thread for
# SECONDS. The corpora grow in build/fuzz/corpus-TARGET (the seeds stay apart, in
# build/fuzz/seeds-TARGET); a crash leaves its input in
# build/fuzz/crash-TARGET-*. Not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: bench/fuzz.sh SECONDS [smtlib|mps ...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(smtlib mps)

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DLRABENCH_FUZZ=ON -DLRABENCH_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  >/dev/null
cmake --build build/fuzz --target lrabench-export "${targets[@]/#/lrabench-fuzz-}"

# Seeds, written afresh each time: small problems of every shape, whole and block by block.
seed() {
  local target=$1 dir=build/fuzz/seeds-$1
  rm -rf "$dir"
  mkdir -p "$dir" "build/fuzz/corpus-$target"
  local n=0
  for args in "3 3 6 3 5" "2 0 3 2 4" "2 4 8 8 1" "2 5 4 1 2147483647" "1 6 10 5 100"; do
    n=$((n + 1))
    if [ "$target" = smtlib ]; then
      build/fuzz/lrabench-export -o "$dir/set$n" $args >/dev/null
    else
      build/fuzz/lrabench-export --format mps -o "$dir/set$n" $args >/dev/null
      build/fuzz/lrabench-export --format mps --block 1 -o "$dir/set$n/first" $args >/dev/null
      for f in "$dir/set$n/first"/*; do mv "$f" "$dir/set$n/first-$(basename "$f")"; done
      rmdir "$dir/set$n/first"
    fi
    for f in "$dir/set$n"/*; do
      # An MPS seed's first byte picks the form: '0' (even) is free MPS.
      if [ "$target" = mps ]; then
        { printf '0'; cat "$f"; } > "$dir/set$n-$(basename "$f")"
      else
        cp "$f" "$dir/set$n-$(basename "$f")"
      fi
    done
    rm -r "$dir/set$n"
  done
  if [ "$target" = smtlib ]; then
    cp tests/solve/scripts/*.smt2 "$dir/"
  fi
}

for target in "${targets[@]}"; do
  seed "$target"
  echo "== fuzz: $target for $seconds s, corpus $(ls build/fuzz/corpus-$target | wc -l) files," \
    "seeds $(ls build/fuzz/seeds-$target | wc -l) files"
  start=$(date +%s)
  status=0
  OMP_NUM_THREADS=1 build/fuzz/lrabench-fuzz-$target -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=4096 -max_len=8192 -print_final_stats=1 -dict=bench/fuzz_$target.dict \
    -artifact_prefix=build/fuzz/crash-$target- build/fuzz/corpus-$target \
    build/fuzz/seeds-$target || status=$?
  echo "== fuzz: $target ran $(( $(date +%s) - start )) s, status $status"
done
