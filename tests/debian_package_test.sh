#!/usr/bin/env bash
# The Debian package of a built tree, as a user meets it: installed with
# apt-get, stripehost run from the PATH on the module the package put under
# its prefix, the manual pages and bash completion found, then purged with
# nothing of it left. Needs root, and no stripehost package installed.
#   bash tests/debian_package_test.sh [BUILD_DIR]      default: build
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
status=0
fail() {
  status=1
  echo "FAIL: $*" >&2
}

if [ "$(id -u)" -ne 0 ]; then
  echo "debian package test: installing a package needs root" >&2
  exit 1
fi
if dpkg -s stripehost >/dev/null 2>&1; then
  echo "debian package test: a stripehost package is installed already; remove it first" >&2
  exit 1
fi
(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/package/stripehost_*.deb)
trap 'apt-get purge -y -q stripehost >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
mapfile -t installed < <(dpkg -L stripehost)

[ "$(command -v stripehost)" = /usr/bin/stripehost ] || fail "stripehost is not /usr/bin/stripehost on the PATH"
[ "$(stripehost --version | head -1)" = "stripehost $(cat "$build/stripewash-version.txt")" ] ||
  fail "stripehost --version says $(stripehost --version)"
stripehost --version | grep -q "^module /usr/lib/stripewash/stripewash.p: ELF shared object" ||
  fail "stripehost --version names another module: $(stripehost --version)"
# The module comes from the package's prefix, not from the build tree.
(cd "$work" && stripehost demo -o demo.png >/dev/null 2>"$work/demo.log") || fail "stripehost demo: $(cat "$work/demo.log")"
[ -s "$work/demo.png" ] || fail "stripehost demo wrote no picture"
stripehost info | grep -q "^module    /usr/lib/stripewash/stripewash.p$" || fail "info names another module: $(stripehost info | head -1)"
for page in stripehost stripehost-render stripehost-check; do
  man -P cat "$page" 2>/dev/null | grep -q "^NAME" || fail "man $page shows no page"
done
man -P cat stripehost render 2>/dev/null | grep -q "stripehost-render" || fail "man stripehost render finds no page"
# Completion: commands, options, and an option's values.
completions() {
  bash -c 'source /usr/share/bash-completion/completions/stripehost
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _stripehost; printf "%s\n" "${COMPREPLY[@]}"' completion "$@"
}
[ "$(completions stripehost re)" = render ] || fail "completing 're' gives: $(completions stripehost re)"
completions stripehost render --sof | grep -qx -- --soften || fail "completing '--sof' gives: $(completions stripehost render --sof)"
[ "$(completions stripehost render --soften b | tr '\n' ' ')" = "below both " ] ||
  fail "completing '--soften b' gives: $(completions stripehost render --soften b)"

apt-get purge -y -q stripehost >"$work/remove.log" 2>&1 || fail "apt-get purge: $(cat "$work/remove.log")"
for file in "${installed[@]}"; do
  [ -f "$file" ] && fail "left after removal: $file"
done
dpkg-query -W stripehost >/dev/null 2>&1 && fail "dpkg still knows the package: $(dpkg-query -W -f='${Status}' stripehost)"
[ $status -eq 0 ] && echo "debian package: $(basename "$deb") installs, runs demo on its own module, has its manual pages and completion, and purges cleanly"
exit $status
