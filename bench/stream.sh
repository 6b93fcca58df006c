#!/usr/bin/env bash
# stripehost stream in a pipe, 1920x1080 and 3840x2160 raw RGB frames:
#   - against the floor, bench/pipe_floor between the same two cats: it copies
#     standard input to standard output through pipes enlarged as stream
#     enlarges its own, so the ratio is what the filtering costs over what
#     those pipes alone carry;
#   - against ffmpeg's geq doing the same band rule inside one ffmpeg;
#   - with TODAY=DIR, against the stripehost of an earlier build tree too.
# Runs are paired and interleaved (floor, stream, stream -j 1, geq, today's,
# then again); prints each ratio's median and its spread over the pairs, and
# writes the times as TSV. Pin it to the cores it may use (taskset -c ...):
# stream starts a worker per core it may run on (JOBS=N passes -j N to both
# builds' stream, for today's that counted every core of the machine).
#   [TODAY=DIR] [JOBS=N] [BENCH_RUNS=N] bash bench/stream.sh [OUT_DIR]
#   after a native build with STRIPEWASH_BENCH=ON (bench/run.sh does both)
# BENCH_RUNS pairs (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/stream}
stripehost=$(realpath "${STRIPEHOST:-build/stripehost}")
pipe_floor=$(dirname "$stripehost")/pipe_floor
today=${TODAY:-}
runs=${BENCH_RUNS:-7}
jobs=${JOBS:+-j $JOBS}
source bench/band_rule.sh

[ -x "$stripehost" ] || { echo "stream: $stripehost is missing; build the native tree first" >&2; exit 1; }
"$stripehost" stream --help >/dev/null 2>&1 || { echo "stream: this stripehost has no 'stream'" >&2; exit 1; }
[ -x "$pipe_floor" ] || { echo "stream: $pipe_floor is missing; build with -DSTRIPEWASH_BENCH=ON" >&2; exit 1; }
if [ -n "$today" ]; then
  today=$(realpath "$today/stripehost" 2>/dev/null) || true
  [ -x "$today" ] || { echo "stream: TODAY=${TODAY} has no stripehost" >&2; exit 1; }
fi
command -v ffmpeg >/dev/null 2>&1 || { echo "stream: ffmpeg is not installed" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
results="$out/results.tsv"
printf 'size\tpair\tfloor_s\tstream_s\tstream_j1_s\tgeq_s\tframes\tgeq_frames\ttoday_s\n' >"$results"

# Wall seconds of one pipeline, run by bash with pipefail.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  if ! bash -o pipefail -c "$1" 2>"$out/run.log"; then
    echo "stream: failed: $1" >&2
    cat "$out/run.log" >&2
    return 1
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

# "median (spread LOW..HIGH)" of the numbers on standard input.
median_spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f (spread %.2f..%.2f over %d pairs)", m, v[1], v[NR], NR }'
}

median_of() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

check() {  # text value op target
  if awk -v v="$2" -v t="$4" -v op="$3" 'BEGIN { exit !((op == ">=" && v >= t) || (op == ">" && v > t)) }'; then
    printf '  %-56s %7s %s %-5s ok\n' "$1" "$2" "$3" "$4"
  else
    printf '  %-56s %7s %s %-5s MISSED\n' "$1" "$2" "$3" "$4"
  fi
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc --all) cores, this run on $(nproc);" \
  "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# size frames_through_the_pipe frames_through_geq
for case in "1920x1080 240 24" "3840x2160 60 8"; do
  read -r size frames geq_frames <<<"$case"
  width=${size%x*} height=${size#*x}
  frame_bytes=$((width * height * 3))
  clip="$out/$size.raw" geq_clip="$out/$size-geq.raw"
  # 12 distinct frames of ffmpeg's test clip, repeated: the pipe's input
  # comes from the page cache, not from a decoder.
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v 12 -f rawvideo -pix_fmt rgb24 - \
    >"$out/distinct.raw"
  for ((i = 0; i < frames / 12; i++)); do cat "$out/distinct.raw"; done >"$clip"
  head -c $((geq_frames * frame_bytes)) "$clip" >"$geq_clip"
  rm "$out/distinct.raw"

  floor="cat '$clip' | '$pipe_floor' | cat >/dev/null"
  stream="cat '$clip' | '$stripehost' stream --size $size ${rule[*]} $jobs | cat >/dev/null"
  stream_one="cat '$clip' | '$stripehost' stream --size $size ${rule[*]} -j 1 | cat >/dev/null"
  geq="cat '$geq_clip' | ffmpeg -nostdin -v error -f rawvideo -pix_fmt rgb24 -s $size -i - -vf \"$geq_rule\" \
-f rawvideo -pix_fmt rgb24 - | cat >/dev/null"
  stream_today="cat '$clip' | '$today' stream --size $size ${rule[*]} $jobs | cat >/dev/null"

  # The same work: bytes of the geq frames where the two outputs differ.
  "$stripehost" stream --size "$size" "${rule[@]}" <"$geq_clip" >"$out/stream-out.raw"
  ffmpeg -nostdin -v error -f rawvideo -pix_fmt rgb24 -s "$size" -i "$geq_clip" -vf "$geq_rule" \
    -f rawvideo -pix_fmt rgb24 - >"$out/geq-out.raw"
  differing=$(cmp -l "$out/stream-out.raw" "$out/geq-out.raw" | wc -l || true)
  rm "$out/stream-out.raw" "$out/geq-out.raw"

  echo
  echo "== $size: $frames frames ($((frames * frame_bytes / 1000000)) MB) through the pipe, $geq_frames through geq;" \
    "$runs pairs"
  for ((pair = 1; pair <= runs; pair++)); do
    t_floor=$(seconds_of "$floor")
    t_stream=$(seconds_of "$stream")
    t_one=$(seconds_of "$stream_one")
    t_geq=$(seconds_of "$geq")
    t_today=0
    [ -z "$today" ] || t_today=$(seconds_of "$stream_today")
    printf '%s\t%d\t%s\t%s\t%s\t%s\t%d\t%d\t%s\n' "$size" "$pair" "$t_floor" "$t_stream" "$t_one" "$t_geq" "$frames" \
      "$geq_frames" "$t_today" >>"$results"
  done
  rows() { awk -F'\t' -v s="$size" '$1 == s' "$results"; }
  fps() { rows | awk -F'\t' -v c="$1" -v f="$2" '{ printf "%.1f\n", $f / $c }' | median_of; }
  echo "  frames/s (median): floor $(fps 3 7), stream $(fps 4 7), stream -j 1 $(fps 5 7), ffmpeg geq $(fps 6 8)"
  echo "  MB/s (median):     floor $(rows | awk -F'\t' -v b="$frame_bytes" '{ print $7 * b / $3 / 1e6 }' | median_of)," \
    "stream $(rows | awk -F'\t' -v b="$frame_bytes" '{ print $7 * b / $4 / 1e6 }' | median_of)"
  of_floor=$(rows | awk -F'\t' '{ print $3 / $4 }' | median_spread)
  one_of_floor=$(rows | awk -F'\t' '{ print $3 / $5 }' | median_spread)
  over_geq=$(rows | awk -F'\t' '{ print ($7 / $4) / ($8 / $6) }' | median_spread)
  echo "  stream throughput / the floor's:      $of_floor"
  echo "  stream -j 1 throughput / the floor's: $one_of_floor"
  if [ -n "$today" ]; then
    echo "  today's stream throughput / floor's:  $(rows | awk -F'\t' '{ print $3 / $9 }' | median_spread)"
    echo "  stream throughput / today's:          $(rows | awk -F'\t' '{ print $9 / $4 }' | median_spread)"
  fi
  echo "  stream frames/s / ffmpeg geq's:       $over_geq"
  echo "  bytes differing from geq's output: $differing of $((geq_frames * frame_bytes))"
  check "$size: stream / floor throughput, all workers" "${of_floor%% *}" ">=" 0.85
  check "$size: stream / ffmpeg geq frames per second" "${over_geq%% *}" ">=" 10
  rm "$clip" "$geq_clip"
done
echo
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "figures in $results"
