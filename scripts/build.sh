#!/usr/bin/env bash
# Builds the native tree (build/) and the Windows i386 tree (build-win32/).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

if [ "${STRIPEWASH_NATIVE_ONLY:-0}" != 1 ]; then
  cmake -S . -B build-win32 --toolchain cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-win32 -j "$jobs"
fi
