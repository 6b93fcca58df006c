#!/usr/bin/env bash
# Builds what the test suite runs: the native tree (build/) with the tests
# and benchmarks, and the Windows i386 (build-win32/) and x86-64
# (build-win64/) trees with their tests, warnings as errors in all three.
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

# The Windows trees' tests drive their files with the native stripehost.
for target in i686:win32 x86_64:win64; do
  triplet=${target%%:*}-w64-mingw32 tree=build-${target##*:}
  cross_googletest cmake/$triplet.cmake "$tree"
  cmake -S . -B "$tree" --toolchain "cmake/$triplet.cmake" -DCMAKE_BUILD_TYPE=Release "${strict[@]}" \
    -DGTest_DIR="$PWD/$tree/googletest-install/lib/cmake/GTest" -DSTRIPEHOST_NATIVE="$PWD/build/stripehost" >/dev/null
  cmake --build "$tree" -j "$jobs"
  # stripehost finds the Windows checkers beside itself.
  ln -sf "../$tree/stripehost-check-${target##*:}.exe" build/
done
