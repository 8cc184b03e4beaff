#!/usr/bin/env bash
# Compares the float maths of the native C library (glibc) with the web build's (emscripten's musl): the
# same program (libm_values.cpp) built both ways, and for each function how many of 200,000 results differ
# and by how many units in the last place. Usage: bench/web/libm_compare.sh
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 libm_values.cpp -o "$work/native"
NODE_PATH=/usr/share/nodejs em++ -O2 -std=c++20 libm_values.cpp -sSINGLE_FILE=1 -sENVIRONMENT=node \
  -o "$work/web.js" 2>/dev/null
"$work/native" >"$work/native.txt"
node "$work/web.js" >"$work/web.txt"
python3 - "$work/native.txt" "$work/web.txt" <<'PY'
import sys
native, web = (open(f).read().split("\n") for f in sys.argv[1:])
pairs = []
for a, b in zip(native, web):
    if a.startswith("="):
        d = [abs(int(x) - int(y)) for x, y in pairs if x != y]
        print(f"{a[2:]:7} {len(d):6} of {len(pairs)} results differ, by at most {max(d) if d else 0} ulp")
        pairs = []
    elif a:
        pairs.append((a, b))
PY
