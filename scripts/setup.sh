#!/usr/bin/env bash
# Installs the Debian packages that are missing (through sudo when not root), then configures
# and builds the optimised build in build/release.
#
#   setup.sh               everything: the build, the manual pages, the tests with their peers
#                          and sanitizer checkers, the benchmark sweep, the Debian package;
#                          the build includes the tests (scripts/test.sh runs this)
#   setup.sh --build-only  what building and running the commands needs, and a build
#                          without the tests; the manual pages only if help2man is there
set -euo pipefail
cd "$(dirname "$0")/.."

build=(g++ cmake ninja-build pkg-config libgmp-dev libflint-dev)
rest=(
  libgtest-dev python3                                       # tests
  z3 cvc5 qsopt-ex glpk-utils                                # peers: SMT solvers, exact LP solvers
  valgrind clang libomp-dev clang-format                     # memcheck, ThreadSanitizer, format
  hyperfine gnuplot-nox time                                 # benchmark sweep
  help2man man-db                                            # manual pages, read by the tests
  dpkg-dev file lintian                                      # Debian package and its checker
)

case "${1-}" in
  "") packages=("${build[@]}" "${rest[@]}"); tests=ON ;;
  --build-only) packages=("${build[@]}"); tests=OFF ;;
  *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: the ${#packages[@]} packages needed are installed"
fi

cmake --preset release -DLRABENCH_BUILD_TESTS=$tests >/dev/null
cmake --build --preset release
