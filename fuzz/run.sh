#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS.
#   bash fuzz/run.sh [SECONDS] [TARGET...]     default: 600 seconds, every target
# New inputs go to build-fuzz/corpus/TARGET (the committed seeds in
# fuzz/seeds/TARGET are only read); a finding is kept in
# build-fuzz/findings/TARGET/ and makes the run fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift $(( $# > 0 ? 1 : 0 ))
all_targets=(load process panel image)
targets=("${@:-${all_targets[@]}}")

# Longest input each target reads; longer ones only slow it down.
max_len() {
  case $1 in
    load) echo 65 ;;
    process) echo 4096 ;;
    panel) echo 64 ;;
    image) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

cmake -S fuzz -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# Where the image target keeps its scratch files: in the tree, should a
# finding stop it before it cleans up.
export TMPDIR=$PWD/build-fuzz/scratch
mkdir -p "$TMPDIR"

status=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target log=build-fuzz/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  if ./build-fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -max_len="$(max_len "$target")" \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/seeds/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: ${seconds} s, ${runs:-?} executions, no finding"
  else
    status=1
    echo "fuzz $target: FAILED, see $log; the input is kept in $findings/" >&2
    grep -E 'fuzz check failed|ERROR: |runtime error|SUMMARY|^  [^ ]' "$log" | head -20 >&2 || tail -20 "$log" >&2
  fi
done
exit $status
