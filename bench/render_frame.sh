#!/usr/bin/env bash
# One 3840x2160 frame through stripehost render against an earlier build,
# each figure a paired ratio new / earlier, one worker: with the default
# settings and with --soften none, the PNG written as render writes it by
# default and stored uncompressed (the codec then leaves the time to the
# module and its host); then six stored frames on the one worker.
#   TODAY=DIR [BENCH_ROUNDS=N] bash bench/render_frame.sh [OUT_DIR]
# DIR is a build tree of the earlier commit (its stripehost and stripewash.p).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/render-frame}
out=$(mkdir -p "$out" && cd "$out" && pwd)
build=${BUILD:-build}
stripehost=$build/stripehost
today=${TODAY:?TODAY=DIR names the build tree of the earlier commit}
rounds=${BENCH_ROUNDS:-11}
work=$out/work
results=$out/results.tsv
source bench/paired_runs.sh

source bench/bench_inputs.sh
require_tools render_frame "$stripehost" "$build/scene_frames" "$today/stripehost"
rm -rf "$work"
mkdir -p "$work"
printf 'figure\tmedian\tlow\thigh\tdetail\n' >"$results"

"$build/scene_frames" 3840 2160 1 "$work/scene.png" >/dev/null
"$stripehost" render "$work/scene.png" -o "$work/stored.png" --compression-level 0 -q
mkdir "$work/six" "$work/six-out"
for ((i = 0; i < 6; i++)); do cp "$work/stored.png" "$work/six/$i.png"; done

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "new: $stripehost; earlier: $today/stripehost; $rounds rounds each"

run_of() {  # name, the words after stripehost: a function for each build
  local name=$1
  shift
  eval "${name}_new() { \"$stripehost\" $* ; }"
  eval "${name}_today() { \"$today/stripehost\" $* --module \"$today/stripewash.p\"; }"
}
run_of png_defaults render "$work/scene.png" -o "$work/out.png" --no-sync -j 1
run_of png_none render "$work/scene.png" -o "$work/out.png" --no-sync -j 1 --soften none
run_of stored_defaults render "$work/stored.png" -o "$work/out.png" --compression-level 0 --no-sync -j 1
run_of stored_none render "$work/stored.png" -o "$work/out.png" --compression-level 0 --no-sync -j 1 --soften none
run_of six_none render "$work"/six/*.png -o "$work/six-out" --compression-level 0 --no-sync -j 1 --soften none

paired "render 3840x2160 PNG, defaults: new / earlier" "$rounds" png_defaults_new png_defaults_today
paired "render 3840x2160 PNG, --soften none: new / earlier" "$rounds" png_none_new png_none_today
paired "render 3840x2160 stored, defaults: new / earlier" "$rounds" stored_defaults_new stored_defaults_today
paired "render 3840x2160 stored, --soften none: new / earlier" "$rounds" stored_none_new stored_none_today
paired "render 6 x 3840x2160 stored, --soften none: new / earlier" "$rounds" six_none_new six_none_today
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
