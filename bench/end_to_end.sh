#!/usr/bin/env bash
# stripehost render on PNG files end to end - one 3840x2160 frame and a
# sequence of 48 1920x1080 frames, with all cores and with -j 1 - against the
# same scan-line darkening (every 4th row times 0.75) in ImageMagick -fx and
# ffmpeg geq where they are installed. Prints seconds, ratios, the PNG sizes,
# how stripehost's time splits into decode, process and encode, and its
# output per PNG compression level; writes them as TSV too.
#   bash bench/end_to_end.sh [OUT_DIR]      after a native build (bench/run.sh does both)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench/end-to-end}
stripehost=${STRIPEHOST:-build/stripehost}
scene_frames=build/scene_frames
cores=$(nproc)
runs=${BENCH_RUNS:-3}
# The band rule both other tools can express: stripehost's defaults without
# the softening.
rule=(--soften none)
fx_rule='j%4==0 ? u*0.75 : u'
geq_rule="geq=r='if(eq(mod(Y,4),0),0.75*r(X,Y),r(X,Y))':g='if(eq(mod(Y,4),0),0.75*g(X,Y),g(X,Y))':b='if(eq(mod(Y,4),0),0.75*b(X,Y),b(X,Y))'"

for tool in "$stripehost" "$scene_frames"; do
  [ -x "$tool" ] || { echo "end_to_end: $tool is missing; build the native tree first" >&2; exit 1; }
done
if ! "$stripehost" render --help 2>/dev/null | grep -q -- --timings; then
  echo "end_to_end: this stripehost has no 'render --timings'" >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out/in/sequence" "$out/work"
results="$out/results.tsv"
printf 'case\ttool\tseconds\toutput_bytes\n' >"$results"

echo "making input frames in $out/in"
"$scene_frames" 3840 2160 1 "$out/in/4k.png"
"$scene_frames" 1920 1080 48 "$out/in/sequence/frame_%03d.png"
sequence=("$out"/in/sequence/frame_*.png)

# Wall seconds of the fastest of $1 runs of the command after it; that
# run's output is kept in $out/work/best.log.
best_of() {
  local count=$1 best="" start end seconds
  shift
  for ((run = 0; run < count; run++)); do
    start=$(date +%s.%N)
    if ! "$@" >"$out/work/run.log" 2>&1; then
      echo "end_to_end: failed: $*" >&2
      cat "$out/work/run.log" >&2
      return 1
    fi
    end=$(date +%s.%N)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
      best=$seconds
      cp "$out/work/run.log" "$out/work/best.log"
    fi
  done
  echo "$best"
}

bytes() { du -cb "$@" | tail -1 | cut -f1; }

record() {  # case tool seconds output...
  local name=$1 tool=$2 seconds=$3
  shift 3
  printf '%s\t%s\t%s\t%s\n' "$name" "$tool" "$seconds" "$(bytes "$@")" >>"$results"
  printf '  %-40s %8.2f s   %6.1f MB\n' "$tool" "$seconds" "$(bytes "$@" | awk '{ print $1 / 1e6 }')"
}

# "timings: decode D s, process P s, encode E s (summed over ...)" of the best run.
split_of() {
  grep '^timings:' "$out/work/best.log" | sed -E 's/^timings: decode ([0-9.]+) s, process ([0-9.]+) s, encode ([0-9.]+) s.*/\1 \2 \3/'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

check() {  # text value op target
  if awk -v v="$2" -v t="$4" -v op="$3" 'BEGIN { exit !((op == ">=" && v >= t) || (op == ">" && v > t)) }'; then
    printf '  %-58s %6s %s %-6s ok\n' "$1" "$2" "$3" "$4"
  else
    printf '  %-58s %6s %s %-6s MISSED\n' "$1" "$2" "$3" "$4"
  fi
}

have() { command -v "$1" >/dev/null 2>&1; }

echo
echo "== one 3840x2160 frame (fastest of $runs runs; ImageMagick once)"
single_all=$(best_of "$runs" "$stripehost" render "${rule[@]}" --timings "$out/in/4k.png" -o "$out/work/4k-stripehost.png")
read -r s_decode s_process s_encode <<<"$(split_of)"
record 4k "stripehost render (all cores)" "$single_all" "$out/work/4k-stripehost.png"
single_one=$(best_of "$runs" "$stripehost" render "${rule[@]}" -j 1 "$out/in/4k.png" -o "$out/work/4k-stripehost-j1.png")
record 4k "stripehost render -j 1" "$single_one" "$out/work/4k-stripehost-j1.png"
single_defaults=$(best_of "$runs" "$stripehost" render "$out/in/4k.png" -o "$out/work/4k-stripehost-defaults.png")
record 4k "stripehost render (default settings)" "$single_defaults" "$out/work/4k-stripehost-defaults.png"
single_ffmpeg=""
if have ffmpeg; then
  single_ffmpeg=$(best_of "$runs" ffmpeg -nostdin -y -loglevel error -i "$out/in/4k.png" -vf "$geq_rule" "$out/work/4k-ffmpeg.png")
  record 4k "ffmpeg geq" "$single_ffmpeg" "$out/work/4k-ffmpeg.png"
fi
single_magick=""
if have convert; then
  single_magick=$(best_of 1 convert "$out/in/4k.png" -fx "$fx_rule" "$out/work/4k-magick.png")
  record 4k "ImageMagick -fx (all cores)" "$single_magick" "$out/work/4k-magick.png"
fi
echo "  stripehost split: decode $s_decode s, process $s_process s, encode $s_encode s"
# The same work: pixels whose output differs from stripehost's.
if have compare; then
  for other in ffmpeg magick; do
    [ -f "$out/work/4k-$other.png" ] || continue
    differing=$(compare -metric AE "$out/work/4k-stripehost.png" "$out/work/4k-$other.png" null: 2>&1 || true)
    echo "  pixels differing from stripehost's output: $other $differing of $((3840 * 2160))"
  done
fi
printf '4k\tsplit decode/process/encode\t%s %s %s\t\n' "$s_decode" "$s_process" "$s_encode" >>"$results"

echo
echo "== sequence of ${#sequence[@]} 1920x1080 frames (fastest of $runs runs)"
rm -rf "$out/work/seq-all" "$out/work/seq-one" "$out/work/seq-ffmpeg"
mkdir -p "$out/work/seq-ffmpeg"
sequence_all=$(best_of "$runs" "$stripehost" render "${rule[@]}" --timings "${sequence[@]}" -o "$out/work/seq-all/")
read -r q_decode q_process q_encode <<<"$(split_of)"
record sequence "stripehost render (all $cores cores)" "$sequence_all" "$out/work/seq-all"
sequence_one=$(best_of "$runs" "$stripehost" render "${rule[@]}" --timings -j 1 "${sequence[@]}" -o "$out/work/seq-one/")
read -r o_decode o_process o_encode <<<"$(split_of)"
record sequence "stripehost render -j 1" "$sequence_one" "$out/work/seq-one"
sequence_ffmpeg=""
if have ffmpeg; then
  sequence_ffmpeg=$(best_of "$runs" ffmpeg -nostdin -y -loglevel error -i "$out/in/sequence/frame_%03d.png" -vf "$geq_rule" \
    "$out/work/seq-ffmpeg/frame_%03d.png")
  record sequence "ffmpeg geq (image sequence)" "$sequence_ffmpeg" "$out/work/seq-ffmpeg"
fi
echo "  stripehost -j 1 split: decode $o_decode s, process $o_process s, encode $o_encode s"
echo "  stripehost all cores split (summed over workers): decode $q_decode s, process $q_process s, encode $q_encode s"
printf 'sequence\tsplit -j 1 decode/process/encode\t%s %s %s\t\n' "$o_decode" "$o_process" "$o_encode" >>"$results"

echo
echo "== stripehost's PNG compression level, one 3840x2160 frame (fastest of $runs runs)"
for level in 0 1 2 3 6 9; do
  seconds=$(best_of "$runs" "$stripehost" render "${rule[@]}" --timings --compression-level "$level" "$out/in/4k.png" \
    -o "$out/work/4k-level$level.png")
  read -r _ _ l_encode <<<"$(split_of)"
  record "level $level" "stripehost --compression-level $level" "$seconds" "$out/work/4k-level$level.png"
  echo "      encode $l_encode s"
done

echo
echo "== targets"
if [ -n "$single_ffmpeg" ]; then
  check "4K frame: ffmpeg geq / stripehost" "$(ratio "$single_ffmpeg" "$single_all")" ">" 1
fi
if [ -n "$single_magick" ]; then
  check "4K frame: ImageMagick -fx / stripehost" "$(ratio "$single_magick" "$single_all")" ">=" 15
fi
check "sequence: stripehost -j 1 / all cores (0.7 x $cores cores)" "$(ratio "$sequence_one" "$sequence_all")" ">=" \
  "$(awk -v c="$cores" 'BEGIN { printf "%.1f", 0.7 * c }')"
if [ -n "$sequence_ffmpeg" ]; then
  check "sequence: ffmpeg geq / stripehost" "$(ratio "$sequence_ffmpeg" "$sequence_all")" ">=" 3
fi
echo
echo "figures in $results"
