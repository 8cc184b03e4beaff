#!/usr/bin/env bash
# The browser test, as ctest runs it: builds the web build (scripts/build web), installs the DevTools driver
# from the npm registry by its lock file into the build folder, and plays the page in Debian's chromium.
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
modules="$root/build/web-node"
if ! cmp -s tests/web/package-lock.json "$modules/package-lock.json" 2>/dev/null ||
  [ ! -d "$modules/node_modules/playwright-core" ]; then
  mkdir -p "$modules"
  cp tests/web/package.json tests/web/package-lock.json "$modules/"
  (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
exec node tests/web/browser_test.mjs --site build/web/site --runner "$runner" --data data --out "$out" \
  --modules "$modules/node_modules"
