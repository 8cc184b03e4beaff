#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format: lists each file that differs and exits 1.
# Usage: tools/check_format.sh [files...] (default: every tracked .h and .cpp under src/, tests/ and bench/).
# `clang-format -i FILE` puts a file right.
set -uo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format) || { echo "clang-format is not installed (scripts/setup installs it)"; exit 1; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' 2>/dev/null ||
    find src tests bench -name '*.h' -o -name '*.cpp')
fi
# clang-format names each file that differs, once a line; in parallel, a few files a call.
differing=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 "$format" --dry-run -Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
[ -z "$differing" ] && exit 0
for f in $differing; do
  echo "$f: differs from .clang-format (clang-format -i $f)"
done
exit 1
