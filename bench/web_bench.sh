#!/usr/bin/env bash
# Figures of the web build: the page's download size (as served and gzip-compressed), then, in chromium on
# the given cores, the time to the first interactive frame (cold and warm) and the Gameplay scene's frames a
# second, on the two software rasterisers a browser here can use: SwiftShader in a headless browser, and
# ANGLE on Mesa's OpenGL (llvmpipe) in a browser window under Xvfb; beside them the desktop build's frames a
# second on the same cores, at the same device pixels and quality (bench/gameplay_fps.sh, llvmpipe too).
# Every thread of the browser is put on the cores once the page draws (SwiftShader pins its own threads
# elsewhere), and llvmpipe gets as many threads as there are cores, in the browser as on the desktop.
# Usage: bench/web_bench.sh [cores, default 0,1] [CSS size WxH, default 390x844]
set -euo pipefail
cd "$(dirname "$0")/.."
cores="${1:-0,1}"
size="${2:-390x844}"
scripts/build web >/dev/null
modules="$(tests/web/driver.sh)"
site=build/web/site
total=0 total_gz=0
for f in "$site"/*; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + raw)) total_gz=$((total_gz + gz))
  echo "RESULT bench=web_size file=$(basename "$f") bytes=$raw gzip_bytes=$gz"
done
echo "RESULT bench=web_size file=all bytes=$total gzip_bytes=$total_gz"
export LP_NUM_THREADS="$(echo "$cores" | tr ',' '\n' | wc -l)"
taskset -c "$cores" node bench/web/web_bench.mjs --site "$site" --modules "$modules" --size "$size" --pin "$cores"
tests/desktop/with_xvfb.sh taskset -c "$cores" node bench/web/web_bench.mjs --site "$site" --modules "$modules" \
  --size "$size" --pin "$cores" --rasteriser llvmpipe --fps-only
w="${size%x*}" h="${size#*x}"
bench/gameplay_fps.sh "$cores" 600 "$((w * 2))x$((h * 2))" --quality high
