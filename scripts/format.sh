#!/usr/bin/env bash
# The C++ files of the repository against .clang-format (Debian's clang-format).
#   scripts/format.sh --check   list the files that differ and fail when there is any
#   scripts/format.sh --fix     rewrite them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:---check}
command -v clang-format >/dev/null || { echo "format: clang-format is not installed" >&2; exit 2; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
case "$mode" in
--fix)
  clang-format -i "${files[@]}"
  echo "format: ${#files[@]} files formatted"
  ;;
--check)
  bad=()
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  for f in "${bad[@]}"; do echo "format: $f differs from .clang-format"; done
  echo "format: ${#bad[@]} of ${#files[@]} files differ"
  [ ${#bad[@]} -eq 0 ]
  ;;
*)
  echo "usage: scripts/format.sh --check|--fix" >&2
  exit 2
  ;;
esac
