#!/usr/bin/env bash
# stripehost render's frame memory and its overlap of filtering and
# encoding, against an earlier build, every figure a paired ratio: 48
# 1920 x 1080 frames of the project's scene and 48 photo-like ones (six
# seeds of end_to_end.sh's plasma with grain) through one batch, and one
# photo-like 3840 x 2160 frame alone, back to back and after a pause; then
# the minor page faults of each batch, per frame, and whether every output
# is byte for byte the earlier build's.
#   TODAY=DIR [CPUS=4-7] [JOBS=N] [BENCH_ROUNDS=N] bash bench/frame_reuse.sh [OUT_DIR]
# DIR is a build tree of the earlier commit (its stripehost and stripewash.p);
# CPUS pins both builds to those cores (taskset), JOBS is render's -j (the
# number of those cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/frame-reuse}
out=$(mkdir -p "$out" && cd "$out" && pwd)
build=${BUILD:-build}
stripehost=$build/stripehost
today=${TODAY:?TODAY=DIR names the build tree of the earlier commit}
rounds=${BENCH_ROUNDS:-9}
cpus=${CPUS:-0-$(($(nproc) - 1))}
jobs=${JOBS:-$(taskset -c "$cpus" nproc)}
work=$out/work
results=$out/results.tsv
source bench/paired_runs.sh

source bench/bench_inputs.sh
require_tools frame_reuse "$stripehost" "$build/scene_frames" "$today/stripehost" convert compare /usr/bin/time
in=$out/in
rm -rf "$work" "$in"
mkdir -p "$work" "$in/scene" "$in/photo"
printf 'figure\tmedian\tlow\thigh\tdetail\n' >"$results"

echo "making input frames in $in"
photo_frame 3840 2160 7 "$in/photo4k.png"
for seed in 1 2 3 4 5 6; do photo_frame 1920 1080 "$seed" "$work/seed$seed.png"; done
for ((i = 0; i < 48; i++)); do cp "$work/seed$((i % 6 + 1)).png" "$(printf '%s/photo/frame_%03d.png' "$in" "$i")"; done
"$build/scene_frames" 1920 1080 48 "$in/scene/frame_%03d.png"

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, runs pinned to $cpus, -j $jobs;" \
  "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "new: $stripehost; earlier: $today/stripehost; $rounds rounds each"

# side, the words after stripehost render
render_new() { taskset -c "$cpus" "$stripehost" render -q "$@"; }
render_today() { taskset -c "$cpus" "$today/stripehost" render --module "$today/stripewash.p" -q "$@"; }
for set in scene photo; do
  eval "${set}_new() { rm -rf '$work/$set-new'; render_new -j $jobs '$in/$set/'*.png -o '$work/$set-new/'; }"
  eval "${set}_today() { rm -rf '$work/$set-today'; render_today -j $jobs '$in/$set/'*.png -o '$work/$set-today/'; }"
  paired "48 x 1080p $set, -j $jobs: throughput new / earlier" "$rounds" "${set}_today" "${set}_new"
done
photo4k_new() { render_new "$in/photo4k.png" -o "$work/photo4k-new.png"; }
photo4k_today() { render_today "$in/photo4k.png" -o "$work/photo4k-today.png"; }
paired "3840x2160 photo alone: time new / earlier" "$rounds" photo4k_new photo4k_today
# Alone after a pause: freed memory has had time to go back to the system
# (and, on a virtual machine, to its host), so the frame's pages come fresh.
PAIRED_IDLE=2 paired "3840x2160 photo alone, 2 s after the last: time new / earlier" "$rounds" photo4k_new photo4k_today

echo
echo "== minor page faults per frame (/usr/bin/time), median of 3 runs"
faults() {  # side set: the faults of one batch, divided by its frames
  local runs=() program=$stripehost module=$build/stripewash.p
  [ "$1" = today ] && program=$today/stripehost module=$today/stripewash.p
  for ((round = 0; round < 3; round++)); do
    rm -rf "$work/faults"
    runs+=("$(/usr/bin/time -f %R taskset -c "$cpus" "$program" render --module "$module" -q -j "$jobs" "$in/$2/"*.png \
      -o "$work/faults/" 2>&1 >/dev/null | tail -1)")
  done
  printf '%s\n' "${runs[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.0f", v[2] / 48 }'
}
for set in scene photo; do
  new=$(faults new "$set") earlier=$(faults today "$set")
  printf '  %-58s %6s  (earlier build %s)\n' "48 x 1080p $set: minor page faults a frame" "$new" "$earlier"
  printf '%s\t%s\t\t\tearlier build %s\n' "$set: minor page faults a frame" "$new" "$earlier" >>"$results"
done

echo
# The bytes depend on how many pieces a frame is compressed in; the pixels
# may not differ at all.
differing=0 pixels_differing=0
against_today() {  # new earlier: one output against the earlier build's
  cmp -s "$1" "$2" && return
  differing=$((differing + 1))
  compare -metric AE "$1" "$2" null: 2>/dev/null || pixels_differing=$((pixels_differing + 1))
}
for set in scene photo; do
  for made in "$work/$set-new"/*.png; do against_today "$made" "$work/$set-today/$(basename "$made")"; done
done
against_today "$work/photo4k-new.png" "$work/photo4k-today.png"
echo "outputs differing from the earlier build's: $differing of 97 byte for byte, $pixels_differing of 97 in pixels"
printf 'outputs differing from the earlier build\t%s\t\t\tof 97 byte for byte, %s in pixels\n' "$differing" \
  "$pixels_differing" >>"$results"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg); figures in $results"
