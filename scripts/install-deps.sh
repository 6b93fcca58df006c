#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Windows cross
# build need; does nothing when all are there already.
set -euo pipefail

packages=(
  cmake g++ clang libclang-rt-14-dev make file binutils
  libgtest-dev googletest libbenchmark-dev
  libspng-dev zlib1g-dev libcli11-dev libncurses-dev
  g++-mingw-w64-i686 wine wine32:i386
  valgrind tmux python3 pkgconf
)

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
