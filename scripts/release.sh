#!/usr/bin/env bash
# Builds the release packages from clean build trees:
#   windows  dist/stripewash-VERSION-windows.zip: win32/ and win64/, each with
#            stripewash.p and stripehost-check.exe (the validator of that
#            edition), INSTALL.txt (Windows line endings), LICENSE, SHA256SUMS;
#   debian   dist/stripehost_VERSION_ARCH.deb: stripehost, the module for this
#            machine, manual pages and bash completion.
#   bash scripts/release.sh [--only windows|debian] [OUT_DIR]      default: both, into dist
# The same commit gives the same Windows bytes: every date in the files and
# in the zip is SOURCE_DATE_EPOCH (by default the time of the last commit),
# the names are in a fixed order and no path of this checkout is recorded.
# The stripped DLLs' debug information stays in build-release/*/stripewash.p.debug.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(windows debian)
if [ "${1:-}" = --only ]; then
  case ${2:-} in
    windows | debian) packages=("$2") ;;
    *) echo "usage: release.sh [--only windows|debian] [OUT_DIR]" >&2; exit 2 ;;
  esac
  shift 2
fi
out=${1:-dist}
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
export TZ=UTC LC_ALL=C
mkdir -p "$out"

windows_package() {
  for target in i686:win32 x86_64:win64; do
    local triplet=${target%%:*}-w64-mingw32 tree=build-release/${target##*:}
    rm -rf "$tree"
    cmake -S . -B "$tree" --toolchain "cmake/$triplet.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$tree" --target stripewash stripehost_checker -j "$jobs" >/dev/null
  done
  local version staging=build-release/package
  version=$(cat build-release/win64/stripewash-version.txt)
  rm -rf "$staging"
  for target in i686:win32 x86_64:win64; do
    local edition=${target##*:}
    mkdir -p "$staging/$edition"
    cp "build-release/$edition/stripewash.p" "$staging/$edition/"
    # Stripped, and dated as the linker left it: objcopy would stamp the time.
    SOURCE_DATE_EPOCH=0 "${target%%:*}-w64-mingw32-objcopy" --strip-all \
      "build-release/$edition/stripehost-check-$edition.exe" "$staging/$edition/stripehost-check.exe"
  done
  # Older Notepads show a file without carriage returns as one long line.
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' docs/install-windows.txt >"$staging/INSTALL.txt"
  cp LICENSE "$staging/LICENSE"
  (cd "$staging" && sha256sum INSTALL.txt LICENSE win32/* win64/* >SHA256SUMS)

  local zip=$out/stripewash-$version-windows.zip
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
}

debian_package() {
  local tree=build-release/native
  rm -rf "$tree"
  cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$tree" -j "$jobs" >/dev/null
  (cd "$tree" && cpack -G DEB -B "$PWD/package" >/dev/null)
  local deb
  deb=$(ls "$tree"/package/stripehost_*.deb)
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
}

for package in "${packages[@]}"; do
  "${package}_package"
done
