#!/usr/bin/env bash
# Builds both Windows DLLs from clean build trees and writes the release
# package dist/stripewash-VERSION-windows.zip: win32/stripewash.p,
# win64/stripewash.p, INSTALL.txt, LICENSE and SHA256SUMS.
#   bash scripts/release.sh [OUT_DIR]      default: dist
# The same commit gives the same bytes: every date in the files and in the
# zip is SOURCE_DATE_EPOCH (by default the time of the last commit), the
# names are in a fixed order and no path of this checkout is recorded.
# The stripped DLLs' debug information stays in build-release/*/stripewash.p.debug.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-dist}
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
export TZ=UTC LC_ALL=C

for target in i686:win32 x86_64:win64; do
  triplet=${target%%:*}-w64-mingw32 tree=build-release/${target##*:}
  rm -rf "$tree"
  cmake -S . -B "$tree" --toolchain "cmake/$triplet.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$tree" --target stripewash -j "$jobs" >/dev/null
done
version=$(cat build-release/win64/stripewash-version.txt)

staging=build-release/package
rm -rf "$staging"
mkdir -p "$staging/win32" "$staging/win64"
cp build-release/win32/stripewash.p "$staging/win32/"
cp build-release/win64/stripewash.p "$staging/win64/"
sed "s/@VERSION@/$version/" docs/install-windows.txt >"$staging/INSTALL.txt"
cp LICENSE "$staging/LICENSE"
(cd "$staging" && sha256sum INSTALL.txt LICENSE win32/stripewash.p win64/stripewash.p >SHA256SUMS)

mkdir -p "$out"
zip=$out/stripewash-$version-windows.zip
python3 - "$staging" "$zip.part" <<'PY'
import os, sys, time, zipfile
staging, target = sys.argv[1], sys.argv[2]
# A zip date cannot be before 1980.
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
names = sorted(os.path.relpath(os.path.join(folder, name), staging)
               for folder, _, files in os.walk(staging) for name in files)
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, date_time=stamp)
        entry.external_attr = 0o644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3
        with open(os.path.join(staging, name), "rb") as source:
            archive.writestr(entry, source.read(), compresslevel=9)
PY
mv "$zip.part" "$zip"
echo "$zip"
(cd "$staging" && sed 's/^/  /' SHA256SUMS)
