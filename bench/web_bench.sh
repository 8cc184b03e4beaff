#!/usr/bin/env bash
# Figures of the web build: the page's download size (as served and gzip-compressed), then, in headless
# chromium on the given cores, the time to the first interactive frame (cold and warm) and the Gameplay
# scene's frames a second; beside it the desktop build's frames a second on the same cores, at the same
# device pixels and quality (bench/gameplay_fps.sh, Mesa's llvmpipe under Xvfb).
# Usage: bench/web_bench.sh [cores, default 0,1] [CSS size WxH, default 390x844]
set -euo pipefail
cd "$(dirname "$0")/.."
cores="${1:-0,1}"
size="${2:-390x844}"
scripts/build web >/dev/null
modules=build/web-node
if [ ! -d "$modules/node_modules/playwright-core" ] || ! cmp -s tests/web/package-lock.json "$modules/package-lock.json"; then
  mkdir -p "$modules" && cp tests/web/package.json tests/web/package-lock.json "$modules/"
  (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
site=build/web/site
total=0 total_gz=0
for f in "$site"/*; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + raw)) total_gz=$((total_gz + gz))
  echo "RESULT bench=web_size file=$(basename "$f") bytes=$raw gzip_bytes=$gz"
done
echo "RESULT bench=web_size file=all bytes=$total gzip_bytes=$total_gz"
taskset -c "$cores" node bench/web/web_bench.mjs --site "$site" --modules "$modules/node_modules" --size "$size"
w="${size%x*}" h="${size#*x}"
bench/gameplay_fps.sh "$cores" 600 "$((w * 2))x$((h * 2))" --quality high
