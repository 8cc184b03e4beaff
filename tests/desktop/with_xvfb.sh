#!/usr/bin/env bash
# Runs a command with DISPLAY set to a fresh Xvfb server on a free display number, and stops the server
# afterwards. Exits 77 (ctest's skip code here) with a message when Xvfb is not installed.
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is not installed (scripts/setup installs it)"
  exit 77
fi
# Big enough for a portrait phone window as well as a landscape one.
screen="${XVFB_SCREEN:-2048x2048x24}"
fifo_dir="$(mktemp -d)"
trap 'rm -rf "$fifo_dir"' EXIT
# -displayfd lets the server pick a free display number and tell us which.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$fifo_dir"' EXIT
for _ in $(seq 100); do
  [ -s "$fifo_dir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start:"; cat "$fifo_dir/log"; exit 1; }
  sleep 0.05
done
display="$(tr -d '[:space:]' <"$fifo_dir/display")"
[ -n "$display" ] || { echo "Xvfb gave no display number"; exit 1; }
DISPLAY=":$display" "$@"
