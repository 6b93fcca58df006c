#!/usr/bin/env bash
# All benchmarks: the module's process against its floor and the literal
# renderer (ns per pixel, ratios, a plot), then stripehost end to end against
# ffmpeg, a vips chain and ImageMagick (TODAY=DIR adds an earlier build tree;
# see bench/end_to_end.sh), stripehost stream in a pipe against a plain copy
# through pipes of its size and ffmpeg, and render on other formats against
# OpenImageIO's own read and write and oiiotool (bench/formats.sh). Figures
# land in build/bench-results/
#   bash bench/run.sh [--record] [--renderer-only | --end-to-end-only] [renderer_bench flags]
# --record copies the plot to docs/bench-ns-per-pixel.png.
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
cmake --build build -j "${BENCH_BUILD_JOBS:-8}" --target stripewash stripehost renderer_bench scene_frames host_path_bench codec_floor

out=build/bench-results
mkdir -p "$out"
if [ "$renderer" = 1 ]; then
  echo "== renderer: the module's process through the in-memory host"
  ./build/renderer_bench --table="$out/renderer.tsv" "${flags[@]}"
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
  bash bench/end_to_end.sh "$out/end-to-end"
  echo
  echo "== stream: stripehost stream on raw frames through a pipe"
  bash bench/stream.sh "$out/stream"
  echo
  echo "== formats: stripehost render on TIFF, EXR and Targa against OpenImageIO and oiiotool"
  bash bench/formats.sh "$out/formats"
fi
