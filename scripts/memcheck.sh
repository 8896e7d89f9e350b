#!/usr/bin/env bash
# valgrind memcheck on small runs of every command of the optimised build (build/release, or
# the build directory in LRABENCH_BUILD): no invalid access, no use of an uninitialised
# value, no leak (definite, indirect or possible). The only suppressions are the OpenMP
# runtime's, in tests/validation/memcheck.supp. Builds nothing; any report ends the script
# with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LRABENCH_BUILD:-build/release}
command -v valgrind >/dev/null || { echo "memcheck: valgrind is missing (Debian valgrind)" >&2; exit 1; }
for c in lrabench lrabench-inspect lrabench-exact lrabench-export lrabench-certify; do
    [ -x "$build/$c" ] || { echo "memcheck: $build/$c is missing: build it first" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export OMP_NUM_THREADS=2

# A run and the exit status its command must give; valgrind's own findings exit with 99.
runs=(
    "0 lrabench 3 6 12 3 10"
    "0 lrabench 2 0 4 2 5"
    "0 lrabench-inspect 1 3 5 2 4"
    "0 lrabench-exact 2 6 12 3 10"
    "0 lrabench-certify 3 6 12 3 10"
    "0 lrabench-export -o $scratch/scripts 2 4 8 2 10"
    "0 lrabench-export --format mps --block 1 -o $scratch/lps 2 4 8 2 10"
    "2 lrabench 1 2 3 0 5"
    "2 lrabench 1 100000 100000 1 10"
    "0 lrabench-inspect --help"
)
for r in "${runs[@]}"; do
    read -r -a argv <<<"$r"
    want=${argv[0]}
    log="$scratch/valgrind.log"
    start=$(date +%s)
    status=0
    valgrind --quiet --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite,indirect,possible \
        --errors-for-leak-kinds=definite,indirect,possible \
        --track-origins=yes --suppressions=tests/validation/memcheck.supp \
        --log-file="$log" "$build/${argv[1]}" "${argv[@]:2}" >/dev/null 2>&1 || status=$?
    if [ "$status" -ne "$want" ] || [ -s "$log" ]; then
        cat "$log" >&2
        echo "memcheck: ${argv[*]:1}: status $status (wanted $want), report above" >&2
        exit 1
    fi
    echo "memcheck: ${argv[*]:1}: clean ($(( $(date +%s) - start )) s)"
done
