#!/usr/bin/env bash
# Installs the Debian packages a job needs; does nothing when all are there.
#   bash scripts/install-deps.sh [demo|all]     default: all
# demo: what building the module and stripehost needs. all: also the tests,
# the Windows cross builds and wine, the sanitizers and fuzzers.
set -euo pipefail
profile=${1:-all}

demo_packages=(
  cmake g++ make pkgconf
  libspng-dev zlib1g-dev libisal-dev libcli11-dev libncurses-dev
  libcpp-httplib-dev help2man libopenimageio-dev
)
test_packages=(
  clang libclang-rt-14-dev file binutils
  libgtest-dev googletest libbenchmark-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
  valgrind tmux python3 strace imagemagick ffmpeg openimageio-tools dpkg-dev man-db parallel
  chromium nodejs
)
# Some builds of nodejs bring npm along; Debian's own npm is a package apart.
command -v npm >/dev/null 2>&1 || test_packages+=(npm)

case $profile in
  demo) packages=("${demo_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [demo|all]" >&2; exit 2 ;;
esac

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
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
