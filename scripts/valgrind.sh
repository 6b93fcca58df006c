#!/usr/bin/env bash
# stripehost render on a small frame, stream on a few raw frames and
# stripehost check, each once under valgrind: a memory error or a leak in
# stripehost, the module it loads, or any of the check's child processes
# fails the run.
#   bash scripts/valgrind.sh [BUILD_DIR]      default: build
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
logs=$build/valgrind
rm -rf "$logs"
mkdir -p "$logs"

python3 - "$logs/frame.png" <<'PY'
import sys
sys.path.insert(0, "tests/stripehost")
import png_tool
rows = [bytes((x * 7 + y * 13) % 256 for x in range(3 * 16)) for y in range(12)]
with open(sys.argv[1], "wb") as file:
    file.write(png_tool.encode(16, 12, rows))
PY

# Each process, the check's own processes included (stripehost started
# again), writes its own log.
memcheck() {
  local name=$1
  shift
  valgrind --error-exitcode=1 --leak-check=full --trace-children=yes --log-file="$logs/$name.%p.log" "$@"
}

status=0
memcheck render "$build/stripehost" render "$logs/frame.png" -o "$logs/filtered.png" -j 2 >/dev/null || status=1
head -c $((16 * 12 * 4 * 5)) /dev/urandom >"$logs/frames.raw"
memcheck stream "$build/stripehost" stream --size 16x12 --format rgba -j 2 <"$logs/frames.raw" >"$logs/filtered.raw" || status=1
# Checks run slower under valgrind: a generous time limit, so none times out.
memcheck check "$build/stripehost" check --module "$build/stripewash.p" --timeout 120 >"$logs/check.txt" || status=1
for log in "$logs"/*.log; do
  if ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then
    status=1
    echo "valgrind: errors in $log:" >&2
    cat "$log" >&2
  fi
done
[ $status -eq 0 ] && echo "valgrind: stripehost render, stream and check: no errors, no leaks ($(ls "$logs"/*.log | wc -l) processes)"
[ $status -ne 0 ] && echo "valgrind: FAILED (logs in $logs)" >&2
exit $status
