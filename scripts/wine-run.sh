#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of one architecture:
#   wine-run.sh win32|win64 PREFIX [PROGRAM [ARGS...]]
# win32 runs i386 programs with wine in a 32-bit prefix, win64 runs x86-64
# programs with wine64 in a 64-bit one. The prefix is created on first use,
# once even when several runs start together; without a program the script
# only makes sure the prefix exists. A program that is no Windows image runs
# natively. The exit status is the program's.
set -euo pipefail
arch=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=${WINEDEBUG:--all}

case $arch in
  win32) loader=$(command -v wine || true) ;;
  win64) loader=$(command -v wine64 || echo /usr/lib/wine/wine64) ;;
  *) echo "wine-run.sh: unknown architecture $arch (win32 or win64)" >&2; exit 2 ;;
esac
if [ -z "$loader" ] || [ ! -x "$loader" ]; then
  echo "wine-run.sh: no wine for $arch here: install wine (and wine32:i386) or wine64" >&2
  exit 2
fi

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  # wineboot waits for the new prefix to be complete before it returns.
  flock "$prefix.lock" bash -c '[ -f "$WINEPREFIX/system.reg" ] || "$0" wineboot -i >/dev/null 2>&1' "$loader"
fi
[ $# -eq 0 ] && exit 0
# A program of this machine (a test script, its interpreter) runs as it
# is, in the prefix's environment: wine starts one but drops its exit
# status, so a failing test would pass.
program=$(command -v "$1" || true)
if [ -n "$program" ] && [ -f "$program" ] && [ "$(head -c 2 "$program")" != MZ ]; then
  exec "$@"
fi
# Wine's session (its server, services and device processes) outlives a
# program by seconds and keeps the descriptors it was started with: started
# first with nothing of the caller's open, it never holds the caller's
# output pipe (ctest would wait for it after every test).
"$loader" cmd /c exit </dev/null >/dev/null 2>&1 || true
exec "$loader" "$@"
