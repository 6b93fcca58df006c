#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds the native and both
# Windows trees (warnings as errors), checks the layout and runs the three
# suites (the Windows ones under wine and wine64, a failed case run once
# more); then the release packages (Windows, reproducible; Debian, installed
# and purged), stripehost under valgrind, the native suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a
# few seconds (STRIPEWASH_FUZZ_SECONDS, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all

bash scripts/install-deps.sh all
bash scripts/build.sh

# A first wine start creates its prefix; do it before tests are timed.
bash scripts/wine-run.sh win32 build-win32/wine-prefix || true
bash scripts/wine-run.sh win64 build-win64/wine-prefix || true

passed=0
failed=0
# Runs one stage of the suite, counting it as passed or failed.
stage() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "== FAILED: $name"
  fi
}

stage "layout" bash scripts/check-layout.sh
stage "native suite" ctest --test-dir build --output-on-failure -j "$(nproc)"
# wine itself now and then ends a program early (seen here once in 6,000
# runs of one case, and a suite is hundreds): a Windows case that fails
# runs once more, and every case that needed it is named, so a case that only
# sometimes passes is still seen.
windows_suite() {
  local tree=$1 log
  log=$(mktemp)
  ctest --test-dir "$tree" --output-on-failure -j "$(nproc)" --repeat until-pass:2 | tee "$log"
  local status=${PIPESTATUS[0]}
  # A case run twice is started twice.
  sed -n 's/^ *Start *[0-9]*: //p' "$log" | sort | uniq -d | sed 's/^/failed its first run under wine, run again: /'
  rm -f "$log"
  return "$status"
}
stage "Windows i386 suite (wine)" windows_suite build-win32
stage "Windows x86-64 suite (wine64)" windows_suite build-win64
stage "release: two builds from two copies give the same Windows files, and the package holds what it says" \
  bash tests/reproducible_release_test.sh
stage "Debian package: installed, run from the PATH, purged" bash tests/debian_package_test.sh build
stage "stripehost under valgrind" bash scripts/valgrind.sh build

sanitized_suite() {
  # gcc's "undefined" leaves out float to int conversions that overflow.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRIPEWASH_TESTS=ON \
    -DSTRIPEWASH_SANITIZE=address,undefined,float-cast-overflow >/dev/null &&
    cmake --build build-asan -j "$(nproc)" &&
    ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1 \
      UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
}
stage "native suite under AddressSanitizer and UndefinedBehaviorSanitizer" sanitized_suite
stage "fuzz targets" bash fuzz/run.sh "${STRIPEWASH_FUZZ_SECONDS:-20}"

echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
