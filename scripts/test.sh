#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds both trees and runs
# both suites (the Windows one under wine).
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all

bash scripts/install-deps.sh
bash scripts/build.sh

# A first wine start creates its prefix; do it before tests are timed.
wineboot -i >/dev/null 2>&1 || true

status=0
echo "== native suite"
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
echo "== Windows i386 suite (wine)"
ctest --test-dir build-win32 --output-on-failure -j "$(nproc)" || status=1
exit $status
