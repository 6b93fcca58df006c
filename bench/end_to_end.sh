#!/usr/bin/env bash
# stripehost render on PNG files end to end, every figure a paired ratio:
# each round runs both sides of a ratio, in alternating order (A B, B A,
# ...), and the median of the rounds' ratios is printed with their spread.
# Inputs: three 3840x2160 frames (photo-like, a smooth gradient, the
# project's scene) and a sequence of 48 1920x1080 frames. Against:
#   - today's build, when TODAY=DIR names a build tree of an earlier commit
#     (its DIR/stripehost and DIR/stripewash.p);
#   - ffmpeg geq, a vips chain and ImageMagick -fx, the same band rule (every
#     4th row times 0.75: stripehost's defaults without the softening);
#   - the codec floor: the same PNG read and write with no filter.
# Also: render's filter stage against the module through the benchmark's
# host, peak memory per frame, and the output per --compression-level.
# Figures land in OUT_DIR/results.tsv too.
#   [TODAY=DIR] [BENCH_ROUNDS=N] bash bench/end_to_end.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/end-to-end}
out=$(mkdir -p "$out" && cd "$out" && pwd)
build=${BUILD:-build}
stripehost=$build/stripehost
rounds=${BENCH_ROUNDS:-7}
slow_rounds=${BENCH_SLOW_ROUNDS:-3}
today=${TODAY:-}
cores=$(nproc)
# The band rule every tool is given.
source bench/band_rule.sh

source bench/bench_inputs.sh
require_tools end_to_end "$stripehost" "$build/scene_frames" "$build/codec_floor" "$build/host_path_bench" \
  convert compare ffmpeg vips
if [ -n "$today" ] && [ ! -x "$today/stripehost" ]; then
  echo "end_to_end: TODAY=$today has no stripehost" >&2
  exit 1
fi

in=$out/in work=$out/work
rm -rf "$in" "$work"
mkdir -p "$in/sequence" "$work"
results=$out/results.tsv
printf 'figure\tmedian\tlow\thigh\tdetail\n' >"$results"

echo "making input frames in $in"
photo_frame 3840 2160 7 "$in/photo.png"
convert -size 3840x2160 gradient:'#1a2a6c-#fdbb2d' -depth 8 "PNG24:$in/gradient.png"
"$build/scene_frames" 3840 2160 1 "$in/scene.png"
"$build/scene_frames" 1920 1080 48 "$in/sequence/frame_%03d.png"
sequence=("$in"/sequence/frame_*.png)
frames4k=(photo gradient scene)

# timed, paired: each round runs both sides of a ratio.
source bench/paired_runs.sh

record() {  # figure value detail
  printf '  %-58s %6s  %s\n' "$1" "$2" "$3"
  printf '%s\t%s\t\t\t%s\n' "$1" "$2" "$3" >>"$results"
}

bytes() { du -cb "$@" | tail -1 | cut -f1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

vips_rule() {  # in out: rows with y % 4 == 0 times 0.75, truncated
  local width height
  width=$(vipsheader -f width "$1")
  height=$(vipsheader -f height "$1")
  vips xyz "$work/xyz.v" "$width" "$height"
  vips extract_band "$work/xyz.v" "$work/y.v" 1
  vips remainder_const "$work/y.v" "$work/r.v" 4
  vips relational_const "$work/r.v" "$work/mask.v" equal 0
  vips linear "$1" "$work/dark.v" 0.75 0
  vips cast "$work/dark.v" "$work/dark8.v" uchar
  vips ifthenelse "$work/mask.v" "$work/dark8.v" "$1" "$2"
}

declare -A new_time today_time
for frame in "${frames4k[@]}"; do
  src=$in/$frame.png
  echo
  echo "== 3840x2160 $frame ($(bytes "$src" | awk '{ printf "%.1f MB", $1 / 1e6 }'))"
  eval "new_defaults() { \"$stripehost\" render \"$src\" -o \"$work/$frame-new.png\"; }"
  eval "new_rule() { \"$stripehost\" render ${rule[*]} \"$src\" -o \"$work/$frame-rule.png\"; }"
  eval "floor_codec() { \"$build/codec_floor\" \"$src\" \"$work/$frame-floor.png\"; }"
  eval "ffmpeg_rule() { ffmpeg -nostdin -y -loglevel error -i \"$src\" -vf \"\$geq_rule\" \"$work/$frame-ffmpeg.png\"; }"
  eval "vips_chain() { vips_rule \"$src\" \"$work/$frame-vips.png\"; }"
  eval "magick_rule() { convert \"$src\" -fx \"\$fx_rule\" \"$work/$frame-magick.png\"; }"
  if [ -n "$today" ]; then
    eval "today_defaults() { \"$today/stripehost\" render --module \"$today/stripewash.p\" \"$src\" -o \"$work/$frame-today.png\"; }"
    paired "$frame: new / today's build, defaults" "$rounds" new_defaults today_defaults
    record "$frame: output size, new / today's level 1" \
      "$(ratio "$(bytes "$work/$frame-new.png")" "$(bytes "$work/$frame-today.png")")" \
      "$(bytes "$work/$frame-new.png") / $(bytes "$work/$frame-today.png") bytes"
    record "$frame: pixels differing from today's build" \
      "$(compare -metric AE "$work/$frame-new.png" "$work/$frame-today.png" null: 2>&1 || true)" "of $((3840 * 2160))"
  fi
  paired "$frame: stripehost defaults / codec floor (no filter)" "$rounds" new_defaults floor_codec
  paired "$frame: ffmpeg geq / stripehost" "$rounds" ffmpeg_rule new_rule
  paired "$frame: vips chain / stripehost" "$rounds" vips_chain new_rule
  paired "$frame: ImageMagick -fx / stripehost" "$slow_rounds" magick_rule new_rule
  for other in ffmpeg vips magick; do
    record "$frame: pixels differing, $other against stripehost" \
      "$(compare -metric AE "$work/$frame-rule.png" "$work/$frame-$other.png" null: 2>&1 || true)" "of $((3840 * 2160))"
  done
done

echo
echo "== ${#sequence[@]} frames of 1920x1080, all $cores cores"
rm -rf "$work/seq-new" "$work/seq-today" "$work/seq-ffmpeg"
mkdir -p "$work/seq-ffmpeg"
batch_new() { "$stripehost" render "${rule[@]}" "${sequence[@]}" -o "$work/seq-new/"; }
batch_ffmpeg() {
  ffmpeg -nostdin -y -loglevel error -i "$in/sequence/frame_%03d.png" -vf "$geq_rule" "$work/seq-ffmpeg/frame_%03d.png"
}
if [ -n "$today" ]; then
  batch_today() { "$today/stripehost" render --module "$today/stripewash.p" "${rule[@]}" "${sequence[@]}" -o "$work/seq-today/"; }
  paired "batch: throughput new / today's build (= time today / new)" "$rounds" batch_today batch_new
fi
paired "batch: ffmpeg geq / stripehost" "$rounds" batch_ffmpeg batch_new

echo
echo "== render's filter stage against the module through the benchmark's host"
"$build/host_path_bench" --rounds=21 | tee "$work/host_path.log"
# One row a setting and host kind ("frame after frame", "first frame"), and the worst.
awk '/^[a-z]+\/t[0-9]+\/b[0-9.]+$/ { setting = $1; next }
  /^worst median, frame after frame:/ { worst = $7; gsub(/[()]/, "", worst)
    print "filter stage / module, worst setting, frame after frame\t" $6 "\t\t\t" worst; next }
  / median / { line = $0; sub(/^ +/, "", line); kind = line; sub(/ +median .*/, "", kind)
    split(line, w, /median |\(rounds | to |; /)
    print "filter stage / module, " setting ", " kind "\t" w[2] + 0 "\t" w[3] "\t" w[4] "\t" line }' \
  "$work/host_path.log" >>"$results"

echo
echo "== peak memory of one 3840x2160 frame (-j 1), in frames of 3 bytes a pixel"
frame_bytes=$((3840 * 2160 * 3))
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
for frame in "${frames4k[@]}"; do
  kb=$(peak "$stripehost" render -j 1 "$in/$frame.png" -o "$work/$frame-peak.png")
  detail="$kb KB"
  if [ -n "$today" ]; then
    today_kb=$(peak "$today/stripehost" render --module "$today/stripewash.p" -j 1 "$in/$frame.png" -o "$work/$frame-peak.png")
    detail="$detail; today's build $today_kb KB, $(ratio $((today_kb * 1024)) "$frame_bytes") frames"
  fi
  record "$frame: peak RSS, frames" "$(ratio $((kb * 1024)) "$frame_bytes")" "$detail"
done

echo
echo "== --compression-level on the photo-like frame (median of $rounds runs)"
printf '  %-6s %10s %10s\n' level seconds MB
for level in 0 1 2 3 4 6 9; do
  times=()
  for ((round = 0; round < rounds; round++)); do
    times+=("$(timed "$stripehost" render --compression-level "$level" "$in/photo.png" -o "$work/photo-level$level.png")")
  done
  seconds=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }')
  size=$(bytes "$work/photo-level$level.png")
  printf '  %-6s %10s %10.2f\n' "$level" "$seconds" "$(awk -v b="$size" 'BEGIN { print b / 1e6 }')"
  printf 'level %s\t%s\t\t\t%s bytes\n' "$level" "$seconds" "$size" >>"$results"
done

echo
echo "figures in $results"
