#!/usr/bin/env bash
# The headline figures of one bench/run.sh run in one file, in the order and
# the form README.md and docs/performance.md quote them, so the docs are
# refreshed from one run rather than gathered from several logs.
#   bash bench/figures.sh [RESULTS_DIR]     default build/bench-results; writes RESULTS_DIR/figures.md
# Reads RESULTS_DIR/machine.txt, renderer.tsv, end-to-end/results.tsv,
# stream.log and formats/results.tsv, each only beside its PART.log, which
# bench/run.sh clears at its start: figures of an earlier run are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-results}
[ -d "$dir" ] || { echo "figures: $dir is missing; run bench/run.sh first" >&2; exit 1; }
summary=$dir/figures.md
e2e=$dir/end-to-end/results.tsv
formats=$dir/formats/results.tsv

# "median (low - high)" of the row of a results.tsv whose figure is $2.
figure() {
  awk -F'\t' -v f="$2" '$1 == f {
    if ($3 == "") print $2; else printf "%.2f (%.2f - %.2f)\n", $2, $3, $4; found = 1; exit }
    END { if (!found) print "-" }' "$1"
}
# "LOW to HIGH" over the medians of the rows of $1 whose figure ends in $2.
medians_range() {
  awk -F'\t' -v tail="$2" 'NR > 1 && substr($1, length($1) - length(tail) + 1) == tail {
    v = $2 + 0; if (n == 0 || v < lo) lo = v; if (n == 0 || v > hi) hi = v; n++ }
    END { if (n == 0) print "-"; else printf "%.2f to %.2f\n", lo, hi }' "$1"
}
# "LOW to HIGH" over every round of the same rows.
rounds_range() {
  awk -F'\t' -v tail="$2" 'NR > 1 && substr($1, length($1) - length(tail) + 1) == tail && $3 != "" {
    if (n == 0 || $3 + 0 < lo) lo = $3 + 0; if (n == 0 || $4 + 0 > hi) hi = $4 + 0; n++ }
    END { if (n == 0) print "-"; else printf "%.2f to %.2f\n", lo, hi }' "$1"
}
tsv_as_table() {  # a results.tsv as a Markdown table
  awk -F'\t' 'NR == 1 { print "| figure | median | lowest round | highest round | detail |"; print "|---|---|---|---|---|"; next }
    { printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }' "$1"
}

{
  echo "# Figures of one bench/run.sh run"
  echo
  if [ -f "$dir/machine.txt" ]; then
    sed 's/^/    /' "$dir/machine.txt"
  else
    echo "(no machine.txt: not made by bench/run.sh)"
  fi
  echo
  echo "Every ratio is the median of paired rounds, with the lowest and the highest round in brackets."

  if [ -f "$dir/renderer.log" ] && [ -f "$dir/renderer.tsv" ]; then
    renderer=$dir/renderer.tsv
    echo
    echo "## Renderer (build/renderer_bench)"
    echo
    echo "| figure | value |"
    echo "|---|---|"
    for frame in 3840x2160 1920x1080; do
      awk -F'\t' -v f="$frame" '$1 == f && $13 == 1 {
        printf "| module / floor, defaults, %s | %.3f (%.3f - %.3f) |\n", f, $6, $7, $8 }' "$renderer"
    done
    awk -F'\t' 'NR > 1 {
        if (n == 0 || $6 < mlo) mlo = $6; if (n == 0 || $6 > mhi) { mhi = $6; worst = $1 " " $2 }
        if (n == 0 || $8 > rhi) rhi = $8
        if (n == 0 || $9 < llo) llo = $9; if (n == 0 || $9 > lhi) lhi = $9
        if (n == 0 || $12 < clo) clo = $12; if (n == 0 || $12 > chi) chi = $12; n++ }
      END {
        printf "| module / floor, medians over all settings and both frames | %.3f to %.3f (worst %s) |\n", mlo, mhi, worst
        printf "| module / floor, highest round of any case | %.3f |\n", rhi
        printf "| literal / module, medians | %.2f to %.2f |\n", llo, lhi
        printf "| literal / floor, medians | %.2f to %.2f |\n", clo, chi }' "$renderer"
    echo
    echo "| frame | settings | floor ns/px | module ns/px | literal ns/px | module / floor | literal / module | literal / floor |"
    echo "|---|---|---|---|---|---|---|---|"
    awk -F'\t' 'NR > 1 { printf "| %s | %s%s | %.2f | %.2f | %.2f | %.3f (%.3f - %.3f) | %.2f (%.2f - %.2f) | %.2f |\n",
      $1, $2, $13 == 1 ? " (defaults)" : "", $3, $4, $5, $6, $7, $8, $9, $10, $11, $12 }' "$renderer"
  fi

  if [ -f "$dir/end-to-end.log" ] && [ -f "$e2e" ]; then
    echo
    echo "## End to end (bench/end_to_end.sh), 3840x2160 PNG frames: photo-like, gradient, scene"
    echo
    echo "| figure | medians over the three frames | rounds over the three frames |"
    echo "|---|---|---|"
    for tail in "new / today's build, defaults" "stripehost defaults / codec floor (no filter)" "ffmpeg geq / stripehost" \
      "vips chain / stripehost" "ImageMagick -fx / stripehost"; do
      range=$(medians_range "$e2e" ": $tail")
      [ "$range" = - ] || echo "| $tail | $range | $(rounds_range "$e2e" ": $tail") |"
    done
    echo
    echo "| figure | median (rounds) |"
    echo "|---|---|"
    echo "| batch of 48 1920x1080 frames: ffmpeg geq / stripehost | $(figure "$e2e" "batch: ffmpeg geq / stripehost") |"
    batch_today=$(figure "$e2e" "batch: throughput new / today's build (= time today / new)")
    [ "$batch_today" = - ] || echo "| batch: throughput new / today's build | $batch_today |"
    echo
    echo "All rows:"
    echo
    tsv_as_table "$e2e"
  fi

  if [ -f "$dir/stream.log" ]; then
    echo
    echo "## Stream (bench/stream.sh)"
    echo
    grep -E '^== |throughput / cat|frames/s / ffmpeg|frames/s \(median\)|MB/s \(median\)' "$dir/stream.log" | sed 's/^/    /'
  fi

  if [ -f "$dir/formats.log" ] && [ -f "$formats" ]; then
    echo
    echo "## Other formats (bench/formats.sh)"
    echo
    tsv_as_table "$formats"
  fi
} >"$summary"
echo "headline figures: $summary"
