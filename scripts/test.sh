#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds both trees and runs
# both suites (the Windows one under wine); then stripehost under valgrind,
# the native suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a few seconds
# (STRIPEWASH_FUZZ_SECONDS, default 20).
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

echo "== stripehost under valgrind"
bash scripts/valgrind.sh build || status=1

echo "== native suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# gcc's "undefined" leaves out float to int conversions that overflow.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTRIPEWASH_SANITIZE=address,undefined,float-cast-overflow >/dev/null
cmake --build build-asan -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1 \
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" || status=1

echo "== fuzz targets"
bash fuzz/run.sh "${STRIPEWASH_FUZZ_SECONDS:-20}" || status=1
exit $status
