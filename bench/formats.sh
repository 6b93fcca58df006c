#!/usr/bin/env bash
# stripehost render on a noisy 3840x2160 frame in TIFF (8-bit), OpenEXR
# (half) and Targa, every figure a paired ratio (bench/paired_runs.sh):
#   - against the floor: OpenImageIO reading and writing the same file with
#     no filter (formats_floor);
#   - against oiiotool converting it to the same format;
#   - PNG against its own codec floor, which these changes leave alone;
#   - a batch of 24 1920x1080 frames of each format (PNG, TIFF, EXR, Targa)
#     on one worker against one per core: how batches of each format scale.
# Figures land in OUT_DIR/results.tsv too.
#   [BENCH_ROUNDS=N] bash bench/formats.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/formats}
out=$(mkdir -p "$out" && cd "$out" && pwd)
build=${BUILD:-build}
stripehost=$build/stripehost
rounds=${BENCH_ROUNDS:-7}

source bench/bench_inputs.sh
require_tools formats "$stripehost" "$build/formats_floor" "$build/codec_floor" oiiotool

in=$out/in work=$out/work
rm -rf "$in" "$work"
mkdir -p "$in" "$work"
results=$out/results.tsv
printf 'figure\tmedian\tlow\thigh\tdetail\n' >"$results"

echo "making input frames in $in"
oiiotool --pattern noise:type=uniform:min=0:max=1 3840x2160 3 -d uint8 -o "$in/noisy.png"
oiiotool "$in/noisy.png" -d uint8 -o "$in/noisy.tif"
oiiotool "$in/noisy.png" -d half -o "$in/noisy.exr"
oiiotool "$in/noisy.png" -d uint8 -o "$in/noisy.tga"
for format in png tif exr tga; do
  mkdir -p "$in/batch-$format"
  oiiotool "$in/noisy.png" --resize 1920x1080 $([ $format = exr ] && echo -d half) -o "$in/batch-$format/f00.$format"
  for i in $(seq -w 1 23); do cp "$in/batch-$format/f00.$format" "$in/batch-$format/f$i.$format"; done
done

source bench/paired_runs.sh

echo "3840x2160 noisy frame, one at a time (paired median ratio, the spread of the rounds)"
for format in tif exr tga; do
  render() { "$stripehost" render "$in/noisy.$format" -o "$work/rendered.$format" -q --no-sync; }
  floor() { "$build/formats_floor" "$in/noisy.$format" "$work/floor.$format"; }
  convert_with_oiiotool() { oiiotool "$in/noisy.$format" -o "$work/oiiotool.$format"; }
  paired "$format: render / OpenImageIO read+write floor" "$rounds" render floor
  paired "$format: oiiotool convert / render" "$rounds" convert_with_oiiotool render
done
render_png() { "$stripehost" render "$in/noisy.png" -o "$work/rendered.png" -q --no-sync; }
png_floor() { "$build/codec_floor" "$in/noisy.png" "$work/floor.png"; }
paired "png: render / codec floor" "$rounds" render_png png_floor
cores=$(nproc)
declare -A speedup
echo "24 frames of 1920x1080: one worker / $cores workers (the speed-up of a batch)"
for format in png tif exr tga; do
  one_worker() { "$stripehost" render "$in/batch-$format"/*."$format" -o "$work/batch-$format" -q --no-sync -j 1; }
  every_core() { "$stripehost" render "$in/batch-$format"/*."$format" -o "$work/batch-$format" -q --no-sync -j "$cores"; }
  paired "$format: 24 frames on 1 worker / on $cores" "$rounds" one_worker every_core
  speedup[$format]=$last_median
done
echo "each format's speed-up against PNG's"
for format in tif exr tga; do
  printf '  %-58s %6.3f\n' "$format: speed-up / png's" "$(awk -v f="${speedup[$format]}" -v p="${speedup[png]}" 'BEGIN { printf "%.4f", f / p }')"
done
echo "figures in $results"
