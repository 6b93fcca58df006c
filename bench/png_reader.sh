#!/usr/bin/env bash
# stripehost render reading 3840x2160 photo-like PNG frames (RGB and RGBA,
# made as bench/end_to_end.sh makes its photo) through our own image data
# reader, every figure a paired ratio (bench/paired_runs.sh):
#   - render with default settings against today's build, when TODAY=DIR
#     names a build tree of an earlier commit (its DIR/stripehost and
#     DIR/stripewash.p), the outputs compared byte for byte;
#   - the codec alone (codec_floor) against today's: the reading's share;
#   - render against the ISA-L floor (isal_floor): the file read whole and
#     inflated in one pass with no checks, unfiltered and written, no filter.
# Figures land in OUT_DIR/results.tsv too.
#   [TODAY=DIR] [BENCH_ROUNDS=N] bash bench/png_reader.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/png-reader}
out=$(mkdir -p "$out" && cd "$out" && pwd)
build=${BUILD:-build}
stripehost=$build/stripehost
rounds=${BENCH_ROUNDS:-11}
today=${TODAY:-}

source bench/bench_inputs.sh
require_tools png_reader "$stripehost" "$build/codec_floor" "$build/isal_floor" convert
if [ -n "$today" ] && [ ! -x "$today/stripehost" ]; then
  echo "png_reader: TODAY=$today has no stripehost" >&2
  exit 1
fi

in=$out/in work=$out/work
rm -rf "$in" "$work"
mkdir -p "$in" "$work"
results=$out/results.tsv
printf 'figure\tmedian\tlow\thigh\tdetail\n' >"$results"

echo "making input frames in $in"
photo_frame 3840 2160 7 "$in/photo.png"
convert "$in/photo.png" \( -size 3840x2160 gradient:white-gray20 \) -compose CopyOpacity -composite -depth 8 \
  "PNG32:$in/photo-rgba.png"

source bench/paired_runs.sh

for frame in photo photo-rgba; do
  src=$in/$frame.png
  echo "== 3840x2160 $frame ($(du -b "$src" | awk '{ printf "%.1f MB", $1 / 1e6 }'))"
  eval "new_defaults() { \"$stripehost\" render \"$src\" -o \"$work/$frame-new.png\"; }"
  eval "isal_floor() { \"$build/isal_floor\" \"$src\" \"$work/$frame-isal-floor.png\"; }"
  if [ -n "$today" ]; then
    eval "today_defaults() { \"$today/stripehost\" render --module \"$today/stripewash.p\" \"$src\" -o \"$work/$frame-today.png\"; }"
    paired "$frame: new / today's build, defaults" "$rounds" new_defaults today_defaults
    if cmp -s "$work/$frame-new.png" "$work/$frame-today.png"; then same=yes; else same=NO; fi
    printf '  %-58s %6s\n' "$frame: output the same bytes as today's build" "$same"
    printf '%s\t%s\t\t\t\n' "$frame: output the same bytes as today's build" "$same" >>"$results"
    eval "new_codec() { \"$build/codec_floor\" \"$src\" \"$work/$frame-codec.png\"; }"
    eval "today_codec() { \"$today/codec_floor\" \"$src\" \"$work/$frame-codec-today.png\"; }"
    paired "$frame: codec alone, new / today's build" "$rounds" new_codec today_codec
  fi
  paired "$frame: new / ISA-L floor (no checks, no filter)" "$rounds" new_defaults isal_floor
done
echo "figures in $results"
