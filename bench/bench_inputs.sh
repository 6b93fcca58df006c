# shellcheck shell=bash
# What the benchmark scripts share before they time anything: the tools they
# need, and the photo-like frame several of them render. Sourced.

# require_tools SCRIPT TOOL...: each TOOL a path that must be executable or
# a command on the PATH; stops the run naming the first one missing.
require_tools() {
  local script=$1 tool
  shift
  for tool in "$@"; do
    if [[ $tool == */* ]]; then
      [ -x "$tool" ] || { echo "$script: $tool is missing; build the native tree with -DSTRIPEWASH_BENCH=ON" >&2; exit 1; }
    else
      command -v "$tool" >/dev/null 2>&1 || { echo "$script: $tool is missing (bench/run.sh installs it)" >&2; exit 1; }
    fi
  done
}

# photo_frame WIDTH HEIGHT SEED OUT.png: fractal plasma, softened, with
# sensor-like grain, as an 8-bit RGB PNG: it compresses as photographs do,
# where a rendered scene compresses far better.
photo_frame() {
  convert -size "$1x$2" -seed "$3" plasma:fractal -blur 0x2 -seed "$3" -attenuate 0.6 +noise Gaussian -depth 8 \
    "PNG24:$4"
}
