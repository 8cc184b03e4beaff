#!/usr/bin/env bash
# Frames a second of the desktop renderer with 2,000 boxes and 5 particle systems at 1280x720, under a
# virtual X display (Mesa's software renderer), on one core by default.
# Usage: bench/desktop_fps.sh [cores, default 0] [boxes, default 2000] [frames, default 300] [sandbox options]
# e.g. bench/desktop_fps.sh 0 2000 300 --no-shadows; SIZE=WxH sets the window (default 1280x720).
set -euo pipefail
cd "$(dirname "$0")/.."
cores="${1:-0}"
boxes="${2:-2000}"
frames="${3:-300}"
shift $(( $# < 3 ? $# : 3 ))
[ -x build/release/src/app/sandbox ] || scripts/build release >/dev/null
# llvmpipe starts one rendering thread per core it can use; let it see only the pinned ones.
export LP_NUM_THREADS="$(( $(echo "$cores" | tr ',' '\n' | wc -l) ))"
SDL_AUDIODRIVER=dummy tests/desktop/with_xvfb.sh \
  taskset -c "$cores" build/release/src/app/sandbox --data data --scene Demo --windowed "${SIZE:-1280x720}" \
  --bench-boxes "$boxes" --frames "$frames" "$@" 2>/dev/null | grep '^RESULT'
