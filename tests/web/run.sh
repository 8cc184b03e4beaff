#!/usr/bin/env bash
# The browser test, as ctest runs it: builds the web build (scripts/build web), installs the DevTools driver
# (tests/web/driver.sh), and plays the page in Debian's chromium.
# Usage: tests/web/run.sh SANDBOX_RUN OUTPUT_FOLDER
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runner="$1"
out="$2"
cd "$root"
scripts/build web >"$out.build.log" 2>&1 || {
  cat "$out.build.log"
  exit 1
}
modules="$(tests/web/driver.sh)"
exec node tests/web/browser_test.mjs --site build/web/site --runner "$runner" --data data --out "$out" \
  --modules "$modules"
