#!/usr/bin/env bash
# Installs the DevTools driver that the browser test and the web benchmarks use (playwright-core, from the
# npm registry by tests/web/package-lock.json, without its browser downloads) into build/web-node, when it
# is missing or the lock file has changed, and prints the node_modules folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
modules="$root/build/web-node"
if ! cmp -s "$root/tests/web/package-lock.json" "$modules/package-lock.json" 2>/dev/null ||
  [ ! -d "$modules/node_modules/playwright-core" ]; then
  mkdir -p "$modules"
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) >&2
fi
echo "$modules/node_modules"
