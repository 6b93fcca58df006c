#!/usr/bin/env bash
# All benchmarks: the module's process against its floor and the literal
# renderer (ns per pixel, ratios, a plot), then stripehost end to end against
# ffmpeg, a vips chain and ImageMagick (TODAY=DIR adds an earlier build tree;
# see bench/end_to_end.sh), stripehost stream in a pipe against a plain copy
# through pipes of its size and ffmpeg (STREAM_TODAY=DIR adds an earlier
# build), render on other formats against OpenImageIO's own read and write
# and oiiotool (bench/formats.sh), the preview's latency (its test), and with
# FRAME_HOSTS_TODAY=DIR [FRAME_HOSTS_BUILD=DIR] the frame hosts against an
# earlier build (bench/frame_hosts.sh). Figures land in build/bench-results/:
# the machine (CPU, the cores this run may use, load at start and end, date,
# commit) in machine.txt and atop every log, each benchmark's output in NAME.log,
# and the figures the docs quote in figures.md (bench/figures.sh).
#   [taskset -c CORES] bash bench/run.sh [--record] [--renderer-only | --end-to-end-only] [renderer_bench flags]
# --record copies the plot to docs/bench-ns-per-pixel.png. Under taskset every
# tool compared, ffmpeg, vips and ImageMagick too, gets the same cores.
set -euo pipefail
cd "$(dirname "$0")/.."

record=0 renderer=1 end_to_end=1
flags=()
for arg in "$@"; do
  case "$arg" in
    --record) record=1 ;;
    --renderer-only) end_to_end=0 ;;
    --end-to-end-only) renderer=0 ;;
    *) flags+=("$arg") ;;
  esac
done

# The tools the comparisons and the plot use; only the benchmarks need them.
bench_packages=(imagemagick ffmpeg libvips-tools gnuplot-nox time)
install_bench_tools() {
  local missing=() package
  for package in "${bench_packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench: not installed, and installing needs root: ${missing[*]}; going on without them" >&2
    return 0
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

bash scripts/install-deps.sh
install_bench_tools
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSTRIPEWASH_BENCH=ON >/dev/null
# Benchmarks share the machine with builds: at most 8 compile jobs.
cmake --build build -j "${BENCH_BUILD_JOBS:-8}" --target stripewash stripehost renderer_bench scene_frames host_path_bench \
  codec_floor formats_floor

out=build/bench-results
mkdir -p "$out"
rm -f "$out"/*.log "$out/figures.md"
started=$(date +%s)
# What every figure depends on, printed first and kept beside the figures.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
# The plot is left out: an earlier --record run rewrites it.
[ -z "$(git status --porcelain --untracked-files=no -- . ':!docs/bench-ns-per-pixel.png' 2>/dev/null)" ] ||
  commit="$commit with uncommitted changes"
{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $commit"
  echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(lscpu | sed -n 's/^CPU(s): *//p') cores on the machine"
  echo "cores this run may use: $(nproc) ($(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status))"
  echo "load at start: $(uptime)"
} | tee "$out/machine.txt"
# logged NAME COMMAND...: its output on the terminal and in NAME.log.
logged() {
  local name=$1
  shift
  { cat "$out/machine.txt"; echo; } >"$out/$name.log"
  "$@" 2>&1 | tee -a "$out/$name.log"
}
if [ "$renderer" = 1 ]; then
  echo "== renderer: the module's process through the in-memory host"
  logged renderer ./build/renderer_bench --table="$out/renderer.tsv" "${flags[@]}"
  if command -v gnuplot >/dev/null 2>&1; then
    awk -F'\t' '$1 == "1920x1080"' "$out/renderer.tsv" >"$out/renderer-1920x1080.tsv"
    awk -F'\t' '$1 == "3840x2160"' "$out/renderer.tsv" >"$out/renderer-3840x2160.tsv"
    gnuplot -e "small='$out/renderer-1920x1080.tsv'; large='$out/renderer-3840x2160.tsv'; output='$out/ns-per-pixel.png'" \
      bench/ns_per_pixel.gp
    echo "plot: $out/ns-per-pixel.png"
    if [ "$record" = 1 ]; then
      mkdir -p docs
      cp "$out/ns-per-pixel.png" docs/bench-ns-per-pixel.png
      echo "plot recorded in docs/bench-ns-per-pixel.png"
    fi
  else
    echo "bench: gnuplot is not installed: no plot" >&2
  fi
fi
if [ "$end_to_end" = 1 ]; then
  echo
  echo "== end to end: stripehost render on PNG files"
  logged end-to-end bash bench/end_to_end.sh "$out/end-to-end"
  echo
  echo "== stream: stripehost stream on raw frames through a pipe"
  # TODAY may be a build from before stream: stream's own earlier build is STREAM_TODAY.
  logged stream env TODAY="${STREAM_TODAY:-}" bash bench/stream.sh "$out/stream"
  echo
  echo "== formats: stripehost render on TIFF, EXR and Targa against OpenImageIO and oiiotool"
  logged formats bash bench/formats.sh "$out/formats"
  echo
  echo "== preview: from the last keystroke to the picture drawn, in headless Chromium"
  logged preview bash tests/preview/run.sh --stripehost build/stripehost --work build/tests/preview
fi
# The frame hosts against the build before they shared one core: only with
# both trees named (bench/frame_hosts.sh).
if [ -n "${FRAME_HOSTS_TODAY:-}" ]; then
  echo
  echo "== frame hosts: ${FRAME_HOSTS_BUILD:-build} against $FRAME_HOSTS_TODAY"
  logged frame-hosts env BUILD="${FRAME_HOSTS_BUILD:-build}" TODAY="$FRAME_HOSTS_TODAY" bash bench/frame_hosts.sh "$out/frame-hosts"
fi

echo
echo "load at end: $(uptime)" | tee -a "$out/machine.txt"
took=$(($(date +%s) - started))
echo "whole run: $((took / 60)) min $((took % 60)) s" | tee -a "$out/machine.txt"
bash bench/figures.sh "$out"
