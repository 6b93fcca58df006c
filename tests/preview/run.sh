#!/usr/bin/env bash
# The preview page in headless Chromium: installs the pinned puppeteer-core
# into WORK (never a browser: Debian's chromium is driven), then runs the
# test. Anything missing fails the test; nothing is skipped.
#   bash tests/preview/run.sh --stripehost PATH --work DIR [--screenshot FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --work) work=$2; shift 2 ;;
    *) shift ;;
  esac
done
[ -n "$work" ] || { echo "run.sh: --work DIR is required" >&2; exit 2; }
for tool in node npm chromium; do
  command -v "$tool" >/dev/null || { echo "preview test: $tool is not installed (bash scripts/install-deps.sh)" >&2; exit 1; }
done
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$work/"
# Reinstalled only when the lock file changed since the last run.
if ! cmp -s "$here/package-lock.json" "$work/node_modules/.installed-lock" 2>/dev/null; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$work/node_modules/.installed-lock"
fi
export PUPPETEER_SKIP_DOWNLOAD=1
NODE_PATH="$work/node_modules" exec node "$here/preview_test.js" "${args[@]}"
