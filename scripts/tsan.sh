#!/usr/bin/env bash
# ThreadSanitizer on the parallel pivot. Builds the project in build/tsan with clang++ and
# -fsanitize=thread against LLVM's OpenMP runtime, whose tool interface lets archer
# (libarcher.so, Debian libomp-dev) tell ThreadSanitizer about the runtime's own barriers and
# thread pool; without it those would show as races. Then runs pivot-heavy workloads on four
# threads: lrabench and lrabench-exact on mid-size problems, and the unit tests. Any report
# ends the script with a non-zero status.
#
#     bash scripts/tsan.sh            (LRABENCH_TSAN_JOBS=N for the build's parallelism)
set -euo pipefail
cd "$(dirname "$0")/.."

llvm=/usr/lib/llvm-14/lib
archer=$llvm/libarcher.so
build=build/tsan
for f in "$llvm/libomp.so" "$archer"; do
    [ -f "$f" ] || { echo "tsan: $f is missing (Debian package libomp-dev)" >&2; exit 1; }
done
command -v clang++ >/dev/null || { echo "tsan: clang++ is missing (Debian clang)" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -Werror" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread -Wl,-rpath,$llvm" \
    -DOpenMP_CXX_FLAGS="-fopenmp=libomp" -DOpenMP_CXX_LIB_NAMES=omp \
    -DOpenMP_omp_LIBRARY="$llvm/libomp.so" >/dev/null
cmake --build "$build" -j "${LRABENCH_TSAN_JOBS:-4}"

# Every report is fatal; second_deadlock_stack gives lock reports both stacks.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1 second_deadlock_stack=1 history_size=4"
export OMP_TOOL_LIBRARIES=$archer
export OMP_NUM_THREADS=4

# The binaries must use LLVM's runtime, and archer must be active in it.
libraries=$(ldd "$build/lrabench")
if ! grep -q "libomp.so" <<<"$libraries"; then
    echo "tsan: $build/lrabench is not linked with LLVM's OpenMP runtime" >&2
    exit 1
fi
probe=$(ARCHER_OPTIONS=verbose=1 "$build/lrabench" 1 4 8 2 10 2>&1) || {
    echo "$probe" >&2
    echo "tsan: lrabench 1 4 8 2 10 failed or reported" >&2
    exit 1
}
if ! grep -q "Archer detected OpenMP application with TSan" <<<"$probe"; then
    echo "$probe" >&2
    echo "tsan: archer did not attach to the OpenMP runtime" >&2
    exit 1
fi

workloads=(
    "lrabench 4 40 80 8 100"
    "lrabench 3 30 60 6 1000"
    "lrabench 6 12 24 4 2147483647"
    "lrabench 10 3 6 3 10"
    "lrabench-exact 3 30 60 6 100"
)
for w in "${workloads[@]}"; do
    read -r -a argv <<<"$w"
    start=$(date +%s)
    "$build/${argv[0]}" "${argv[@]:1}" >/dev/null 2>"$build/tsan-stderr.txt" || {
        status=$?
        cat "$build/tsan-stderr.txt" >&2
        echo "tsan: $w failed with status $status" >&2
        exit 1
    }
    if grep -q "ThreadSanitizer" "$build/tsan-stderr.txt"; then
        cat "$build/tsan-stderr.txt" >&2
        echo "tsan: report in $w" >&2
        exit 1
    fi
    echo "tsan: $w: no report ($(( $(date +%s) - start )) s)"
done

start=$(date +%s)
"$build/lrabench_tests" --gtest_brief=1 >"$build/tsan-tests.txt" 2>&1 || {
    tail -n 60 "$build/tsan-tests.txt" >&2
    echo "tsan: the unit tests failed or reported" >&2
    exit 1
}
if grep -q "ThreadSanitizer" "$build/tsan-tests.txt"; then
    grep -A 40 "ThreadSanitizer" "$build/tsan-tests.txt" | head -n 80 >&2
    exit 1
fi
echo "tsan: unit tests: no report ($(( $(date +%s) - start )) s)"
