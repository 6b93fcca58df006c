#!/usr/bin/env bash
# The headline figures of one bench/run.sh run in one file, in the order and
# the form README.md and docs/performance.md quote them, so the docs are
# refreshed from one run rather than gathered from several logs.
#   bash bench/figures.sh [RESULTS_DIR]     default build/bench-results; writes RESULTS_DIR/figures.md
# Reads RESULTS_DIR/machine.txt, renderer.tsv, end-to-end/results.tsv,
# stream.log, formats/results.tsv, preview.log and frame-hosts/results.tsv,
# each only beside its NAME.log, which bench/run.sh clears at its start:
# figures of an earlier run are left out.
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
# "LOW to HIGH" over the medians of the 4K frames' rows of $1 whose figure ends in $2.
medians_range() {
  awk -F'\t' -v tail="$2" 'NR > 1 && $1 ~ /^(photo|gradient|scene):/ && substr($1, length($1) - length(tail) + 1) == tail {
    v = $2 + 0; if (n == 0 || v < lo) lo = v; if (n == 0 || v > hi) hi = v; n++ }
    END { if (n == 0) print "-"; else printf "%.2f to %.2f\n", lo, hi }' "$1"
}
# "LOW to HIGH" over every round of the same rows.
rounds_range() {
  awk -F'\t' -v tail="$2" 'NR > 1 && $1 ~ /^(photo|gradient|scene):/ && substr($1, length($1) - length(tail) + 1) == tail && $3 != "" {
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

  # The table of README.md's Performance section, from the sections below.
  echo
  echo "## README"
  echo
  echo "| figure | measured |"
  echo "|---|---|"
  if [ -f "$dir/renderer.log" ] && [ -f "$dir/renderer.tsv" ]; then
    awk -F'\t' '$1 == "3840x2160" && $13 == 1 {
      printf "| the module'"'"'s `process` / the cheapest filter through the same two host calls, defaults, 3840 x 2160 | %.2f (%.2f - %.2f) |\n",
        $6, $7, $8 }' "$dir/renderer.tsv"
    awk -F'\t' 'NR > 1 { if (n == 0 || $6 < lo) lo = $6; if (n == 0 || $6 > hi) hi = $6; n++ }
      END { printf "| the same, every setting at both frame sizes | medians %.2f to %.2f |\n", lo, hi }' "$dir/renderer.tsv"
  fi
  if [ -f "$dir/end-to-end.log" ] && [ -f "$e2e" ]; then
    readme_row() {  # label, figure ending; medians and rounds over the three 4K frames
      local range
      range=$(medians_range "$e2e" ": $2")
      [ "$range" = - ] || echo "| $1 | medians $range over three frames (rounds $(rounds_range "$e2e" ": $2")) |"
    }
    readme_row "\`render\`, 3840 x 2160 PNG, defaults / reading and writing the file with no filter" \
      "stripehost defaults / codec floor (no filter)"
    readme_row "\`render\` / the build before its PNG codec moved to ISA-L" "new / today's build, defaults"
    readme_row "ffmpeg \`geq\` / \`render\`, the same rule" "ffmpeg geq / stripehost"
    readme_row "a vips chain / \`render\`" "vips chain / stripehost"
    readme_row "ImageMagick \`-fx\` / \`render\`" "ImageMagick -fx / stripehost"
  fi
  if [ -f "$dir/formats.log" ] && [ -f "$formats" ]; then
    awk -F'\t' '$1 ~ /^(tif|exr|tga): render \/ OpenImageIO/ {
        v = $2 + 0; if (n == 0 || v < lo) lo = v; if (n == 0 || v > hi) hi = v
        if (n == 0 || $3 + 0 < rlo) rlo = $3 + 0; if (n == 0 || $4 + 0 > rhi) rhi = $4 + 0; n++ }
      END { if (n) printf "| `render`, 3840 x 2160 TIFF, half-float EXR and Targa / OpenImageIO'"'"'s read and write with no filter | medians %.2f to %.2f (rounds %.2f to %.2f) |\n", lo, hi, rlo, rhi }' "$formats"
  fi
  if [ -f "$dir/preview.log" ]; then
    sed -n 's/^latency, \([0-9]*\) x \([0-9]*\), last keystroke to picture drawn (\([0-9]*\) changes): median \([0-9.]*\) ms, max \([0-9.]*\) ms.*/| preview, last keystroke to picture drawn, \1 x \2 | median \4 ms of \3 changes, at most \5 ms |/p' \
      "$dir/preview.log"
  fi

  if [ -f "$dir/renderer.log" ] && [ -f "$dir/renderer.tsv" ]; then
    renderer=$dir/renderer.tsv
    echo
    echo "## Renderer (build/renderer_bench)"
    echo
    # The targets are renderer_bench's (bench/ratio_report.cpp); so is the verdict.
    echo "| figure | measured | target |"
    echo "|---|---|---|"
    awk -F'\t' '$1 == "3840x2160" && $13 == 1 {
        printf "| module / floor, defaults, 3840x2160 | %.3f (%.3f - %.3f) | <= 1.15%s |\n", $6, $7, $8, ($6 <= 1.15 ? "" : ": missed") }
      $1 == "1920x1080" && $13 == 1 {
        printf "| module / floor, defaults, 1920x1080 | %.3f (%.3f - %.3f) | <= 1.3%s |\n", $6, $7, $8, ($6 <= 1.3 ? "" : ": missed") }' \
      "$renderer"
    awk -F'\t' 'NR > 1 {
        if (n == 0 || $6 < mlo) mlo = $6; if (n == 0 || $6 > mhi) { mhi = $6; worst = $1 " " $2 }
        if (n == 0 || $8 > rhi) rhi = $8
        if (n == 0 || $9 < llo) llo = $9; if (n == 0 || $9 > lhi) lhi = $9
        if (n == 0 || $12 < clo) clo = $12; if (n == 0 || $12 > chi) chi = $12; n++ }
      END {
        printf "| module / floor, medians over all settings and both frames | %.3f to %.3f (highest: %s) | <= 1.3%s |\n",
          mlo, mhi, worst, (mhi <= 1.3 ? "" : ": missed")
        printf "| module / floor, highest round of any case | %.3f | |\n", rhi
        printf "| literal / module, medians | %.2f to %.2f | >= 1.8%s |\n", llo, lhi, (llo >= 1.8 ? "" : ": missed")
        printf "| literal / floor, medians (the most literal / module can be) | %.2f to %.2f | |\n", clo, chi }' "$renderer"
    echo
    grep -E '^worst module/floor' "$dir/renderer.log" | sed 's/^/renderer_bench: /' || true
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
    echo "| frame | new / today | size new / today | defaults / codec floor | ffmpeg \`geq\` / stripehost | vips chain / stripehost | ImageMagick \`-fx\` / stripehost |"
    echo "|---|---|---|---|---|---|---|"
    for frame in photo gradient scene; do
      echo "| $frame | $(figure "$e2e" "$frame: new / today's build, defaults") | $(figure "$e2e" "$frame: output size, new / today's level 1")" \
        "| $(figure "$e2e" "$frame: stripehost defaults / codec floor (no filter)") | $(figure "$e2e" "$frame: ffmpeg geq / stripehost")" \
        "| $(figure "$e2e" "$frame: vips chain / stripehost") | $(figure "$e2e" "$frame: ImageMagick -fx / stripehost") |"
    done
    echo
    echo "| figure | target | measured |"
    echo "|---|---|---|"
    target() {  # figure in results.tsv, label, target as "<= N" or ">= N"
      awk -F'\t' -v f="$1" -v label="$2" -v target="$3" '$1 == f {
        split(target, t, " "); v = $2 + 0
        met = t[1] == "<=" ? v <= t[2] + 0 : v >= t[2] + 0
        spread = $3 == "" ? $5 : sprintf("%.2f - %.2f", $3, $4)
        if ($3 == "" && match($5, /rounds [0-9.]+ to [0-9.]+/)) {
          split(substr($5, RSTART, RLENGTH), r, " "); spread = r[2] " - " r[4] "; " substr($5, RSTART + RLENGTH + 2)
          sub(/\)$/, "", spread) }
        printf "| %s | %s | %.3f (%s)%s |\n", label, target, v, spread, met ? "" : ": missed"; exit }' "$e2e"
    }
    target "photo: new / today's build, defaults" "4K photo PNG -> PNG, defaults, new / today's build" "<= 0.3"
    target "photo: output size, new / today's level 1" "output size, new / today's level 1 (photo)" "<= 1.05"
    target "photo: ffmpeg geq / stripehost" "ffmpeg \`geq\` / stripehost, 4K photo" ">= 5"
    target "batch: throughput new / today's build (= time today / new)" \
      "48 x 1080p batch, all the run's cores: throughput new / today" ">= 2.5"
    target "filter stage / module, both/t1/b0, frame after frame" \
      "render's filter stage / module through the benchmark's host, defaults, frame after frame" "<= 1.25"
    target "filter stage / module, none/t1/b0, frame after frame" "the same, \`--soften none\`" "<= 1.25"
    target "filter stage / module, worst setting, frame after frame" "the same, the worst setting" "<= 1.25"
    target "filter stage / module, none/t1/b0, first frame" "the same, \`--soften none\`, a host made for the frame (demo, preview)" "<= 1.25"
    target "photo: peak RSS, frames" "peak RSS of one 4K frame, \`-j 1\`, in frames" "<= 1.5"
    echo
    echo "| figure | median (rounds) |"
    echo "|---|---|"
    echo "| batch of 48 1920x1080 frames: ffmpeg geq / stripehost | $(figure "$e2e" "batch: ffmpeg geq / stripehost") |"
    echo
    echo "| level | seconds | bytes |"
    echo "|---|---|---|"
    awk -F'\t' '$1 ~ /^level / { sub(/^level /, "", $1); sub(/ bytes$/, "", $5); printf "| %s | %s | %s |\n", $1, $2, $5 }' "$e2e"
    echo
    echo "All rows:"
    echo
    tsv_as_table "$e2e"
  fi

  if [ -f "$dir/stream.log" ]; then
    echo
    echo "## Stream (bench/stream.sh)"
    echo
    grep -E '^== |throughput / |frames/s / ffmpeg|frames/s \(median\)|MB/s \(median\)' "$dir/stream.log" | sed 's/^/    /'
  fi

  if [ -f "$dir/formats.log" ] && [ -f "$formats" ]; then
    echo
    echo "## Other formats (bench/formats.sh)"
    echo
    tsv_as_table "$formats"
  fi

  if [ -f "$dir/preview.log" ]; then
    echo
    echo "## Preview (tests/preview/run.sh), last keystroke to picture drawn"
    echo
    grep -E '^(machine|latency|  steps)' "$dir/preview.log" | sed 's/^/    /'
  fi

  if [ -f "$dir/frame-hosts.log" ] && [ -f "$dir/frame-hosts/results.tsv" ]; then
    echo
    echo "## Frame hosts (bench/frame_hosts.sh)"
    echo
    grep -E '^new: ' "$dir/frame-hosts.log" | sed 's/^/    /'
    echo
    tsv_as_table "$dir/frame-hosts/results.tsv"
  fi
} >"$summary"
echo "headline figures: $summary"
