#!/usr/bin/env bash
# The host kit's frame hosts through stripehost, against an earlier build,
# every figure a paired ratio new / earlier: render (the planar host with
# lean checks), stream (the interleaved host) and the validator's frame
# checks (the planar host with full checks). The PNG files are stored
# uncompressed, so the codec leaves the time to the module and its host.
# Then the same three as instructions counted by callgrind, which a busy
# machine does not change.
#   TODAY=DIR [BENCH_ROUNDS=N] bash bench/frame_hosts.sh [OUT_DIR]
# DIR is a build tree of the earlier commit (its stripehost and stripewash.p).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/frame-hosts}
out=$(mkdir -p "$out" && cd "$out" && pwd)
build=${BUILD:-build}
stripehost=$build/stripehost
today=${TODAY:?TODAY=DIR names the build tree of the earlier commit}
rounds=${BENCH_ROUNDS:-11}
work=$out/work
results=$out/results.tsv
source bench/paired_runs.sh

source bench/bench_inputs.sh
require_tools frame_hosts "$stripehost" "$build/scene_frames" "$today/stripehost"
require_tools frame_hosts ffmpeg
rm -rf "$work"
mkdir -p "$work"
printf 'figure\tmedian\tlow\thigh\tdetail\n' >"$results"

"$build/scene_frames" 3840 2160 1 "$work/scene.png"
"$stripehost" render "$work/scene.png" -o "$work/stored.png" --compression-level 0 >/dev/null
ffmpeg -nostdin -v error -i "$work/stored.png" -f rawvideo -pix_fmt rgb24 - >"$work/one.raw"
for ((i = 0; i < 24; i++)); do cat "$work/one.raw"; done >"$work/frames.raw"

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "new: $stripehost; earlier: $today/stripehost; $rounds rounds each"

run_of() {  # name, the words after stripehost: a function for each build
  local name=$1
  shift
  eval "${name}_new() { \"$stripehost\" $* ; }"
  eval "${name}_today() { \"$today/stripehost\" $* --module \"$today/stripewash.p\"; }"
}
run_of render_one render "$work/stored.png" -o "$work/out.png" --compression-level 0 --no-sync -j 1
run_of stream_one stream --size 3840x2160 -j 1 "<'$work/frames.raw'" ">/dev/null"
run_of stream_all stream --size 3840x2160 "<'$work/frames.raw'" ">/dev/null"
run_of check_frames check "$build/stripewash.p" --only frames --timeout 60
# The validator checks the same module file with each build.
check_frames_today() { "$today/stripehost" check "$build/stripewash.p" --only frames --timeout 60; }

paired "render 3840x2160, one worker: new / earlier" "$rounds" render_one_new render_one_today
paired "stream 3840x2160 x 24, one worker: new / earlier" "$rounds" stream_one_new stream_one_today
paired "stream 3840x2160 x 24, all workers: new / earlier" "$rounds" stream_all_new stream_all_today
paired "check --only frames: new / earlier" "$rounds" check_frames_new check_frames_today
# Instructions of every process a command starts, counted by callgrind.
instructions() {
  rm -f "$work"/callgrind.*
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/callgrind.%p" "$@" \
    >/dev/null 2>"$work/callgrind.log" || { cat "$work/callgrind.log" >&2; exit 1; }
  grep -h "Collected" "$work/callgrind.log" | awk '{ total += $4 } END { print total }'
}
compared() {  # figure, instructions new, earlier
  local ratio
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.4f", a / b }')
  printf '  %-58s %6.4f  (%s / %s instructions)\n' "$1" "$ratio" "$2" "$3"
  printf '%s\t%s\t\t\t%s / %s instructions\n' "$1" "$ratio" "$2" "$3" >>"$results"
}
if command -v valgrind >/dev/null 2>&1; then
  head -c $((1920 * 1080 * 3 * 4)) "$work/frames.raw" >"$work/four.raw"
  echo "instructions, new / earlier:"
  compared "render 3840x2160, one worker" \
    "$(instructions "$stripehost" render "$work/stored.png" -o "$work/out.png" --compression-level 0 --no-sync -j 1)" \
    "$(instructions "$today/stripehost" render "$work/stored.png" -o "$work/out.png" --compression-level 0 --no-sync -j 1 \
      --module "$today/stripewash.p")"
  compared "stream 1920x1080 x 4, one worker" \
    "$(instructions "$stripehost" stream --size 1920x1080 -j 1 <"$work/four.raw")" \
    "$(instructions "$today/stripehost" stream --size 1920x1080 -j 1 --module "$today/stripewash.p" <"$work/four.raw")"
  compared "check --only frames-sizes frames-settings-corners" \
    "$(instructions "$stripehost" check "$build/stripewash.p" --only frames-sizes frames-settings-corners --timeout 600)" \
    "$(instructions "$today/stripehost" check "$build/stripewash.p" --only frames-sizes frames-settings-corners --timeout 600)"
else
  echo "frame_hosts: valgrind is not installed: no instruction counts" >&2
fi
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "figures in $results"
