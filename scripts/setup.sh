#!/usr/bin/env bash
# Installs the Debian packages that the build, the manual pages, the tests, the benchmark
# sweep and the Debian package need (only those that are missing), then configures and builds
# the optimised build in build/release.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config libgmp-dev libgtest-dev   # build
  libflint-dev                                               # build: exact factorized side
  z3 cvc5 valgrind clang libomp-dev python3 clang-format     # tests: peers, checkers, format
  qsopt-ex glpk-utils                                        # exact LP peers: esolver, glpsol
  hyperfine gnuplot-nox time                                 # benchmark sweep
  help2man man-db dpkg-dev file                              # manual pages, Debian package
)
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
fi

cmake --preset release >/dev/null
cmake --build --preset release
