#!/usr/bin/env bash
# Frames a second of the desktop game in the Gameplay scene during play, under a virtual X display (Mesa's
# software renderer): Play on the main menu, then two rockets (one at the boxes, one at the desk), and
# frames drawn without vsync; the first 30 are not counted.
# Usage: bench/gameplay_fps.sh [cores, default 0] [frames, default 600] [WxH, default 1280x720] [sandbox options]
# e.g. bench/gameplay_fps.sh 0,1 600 1280x720 --no-shadows
# SANDBOX=PROGRAM and DATA=FOLDER run another build (for before-and-after figures).
set -euo pipefail
cd "$(dirname "$0")/.."
cores="${1:-0}"
frames="${2:-600}"
size="${3:-1280x720}"
shift $(( $# < 3 ? $# : 3 ))
sandbox="${SANDBOX:-build/release/src/app/sandbox}"
data="${DATA:-data}"
[ -x "$sandbox" ] || scripts/build release >/dev/null
w="${size%x*}"
h="${size#*x}"
# Taps in pixels of the window, placed for its size: the widgets' layout keeps them at these fractions.
tap() { echo "--tap $1,$(awk "BEGIN{print int($2*$w)}"),$(awk "BEGIN{print int($3*$h)}")"; }
if [ "$w" -ge "$h" ]; then
  taps="$(tap 10 0.5 0.792) $(tap 20 0.281 0.914) $(tap 30 0.258 0.583) $(tap 120 0.281 0.914) $(tap 130 0.887 0.685)"
else
  taps="$(tap 10 0.5 0.883) $(tap 20 0.111 0.952) $(tap 30 0.208 0.539) $(tap 120 0.111 0.952) $(tap 130 0.903 0.574)"
fi
export LP_NUM_THREADS="$(( $(echo "$cores" | tr ',' '\n' | wc -l) ))"
# shellcheck disable=SC2086
SDL_AUDIODRIVER=dummy tests/desktop/with_xvfb.sh \
  taskset -c "$cores" "$sandbox" --data "$data" --scene Gameplay --windowed "$size" \
  --fps --frames "$frames" $taps "$@" 2>/dev/null | grep '^RESULT'
