#!/usr/bin/env bash
# scripts/wine-run.sh hands on the status of the program it runs, a Windows
# program under wine or one of this machine run natively, so a test of a
# cross tree that fails is seen to fail.
#   wine_run_test.sh WINE_RUN ARCH PREFIX EXIT_WITH_STATUS_EXE
set -u
wine_run=$1 arch=$2 prefix=$3 exe=$4
failures=0
expect() {
  local wanted=$1
  shift
  bash "$wine_run" "$arch" "$prefix" "$@" </dev/null >/dev/null 2>&1
  local came=$?
  if [ "$came" -ne "$wanted" ]; then
    echo "FAIL: wine-run.sh $arch ... $*: exit status $came, expected $wanted" >&2
    failures=$((failures + 1))
  fi
}
python=$(command -v python3)
expect 0 "$python" -c 'import sys; sys.exit(0)'
expect 3 "$python" -c 'import sys; sys.exit(3)'
expect 1 bash -c 'exit 1'
expect 0 "$exe" 0
expect 7 "$exe" 7
[ $failures -eq 0 ] && echo "wine-run.sh hands on every exit status"
exit $((failures > 0))
