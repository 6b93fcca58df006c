#!/usr/bin/env bash
# Builds what the test suite runs: the native tree (build/) with the tests
# and benchmarks, and the Windows i386 tree (build-win32/) with its tests,
# warnings as errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
strict=(-DSTRIPEWASH_TESTS=ON -DSTRIPEWASH_WERROR=ON)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${strict[@]}" -DSTRIPEWASH_BENCH=ON >/dev/null
cmake --build build -j "$jobs"

# GoogleTest for a cross build: Debian ships its sources, not a mingw-w64
# build, so they are built for the target once and found by GTest_DIR.
cross_googletest() {
  local toolchain=$1 tree=$2
  local prefix=$tree/googletest-install
  [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] && return 0
  cmake -S "${GTEST_SOURCE:-/usr/src/googletest}" -B "$tree/googletest" --toolchain "$PWD/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -Dgtest_force_shared_crt=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$prefix" >/dev/null
  cmake --build "$tree/googletest" -j "$jobs" >/dev/null
  cmake --install "$tree/googletest" >/dev/null
}

cross_googletest cmake/i686-w64-mingw32.cmake build-win32
cmake -S . -B build-win32 --toolchain cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release "${strict[@]}" \
  -DGTest_DIR="$PWD/build-win32/googletest-install/lib/cmake/GTest" >/dev/null
cmake --build build-win32 -j "$jobs"
