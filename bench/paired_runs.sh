# Paired timing for the benchmark scripts: each round runs both sides of a
# ratio, in alternating order (A B, B A, ...), and the median of the rounds'
# ratios is printed with their spread. The script that sources this sets
# $work (scratch) and $results (a TSV of figures).

# Seconds one command takes; its output is dropped, a failure stops the run.
# With PAIRED_IDLE=SECONDS the machine is left idle that long before each
# run, uncounted, as a frame rendered now and then meets it.
timed() {
  local start end
  if [ -n "${PAIRED_IDLE:-}" ]; then sleep "$PAIRED_IDLE"; fi
  start=$(date +%s.%N)
  if ! "$@" >"$work/run.log" 2>&1; then
    echo "$(basename "$0"): failed: $*" >&2
    cat "$work/run.log" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

# paired FIGURE ROUNDS A B: the median of time(A) / time(B) over ROUNDS
# rounds, A and B being shell functions; prints and records it.
paired() {
  local figure=$1 count=$2 a=$3 b=$4 round ta tb ratios=() as=() bs=()
  for ((round = 0; round < count; round++)); do
    if ((round % 2 == 0)); then
      ta=$(timed "$a"); tb=$(timed "$b")
    else
      tb=$(timed "$b"); ta=$(timed "$a")
    fi
    ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.4f", a / b }')")
    as+=("$ta") bs+=("$tb")
  done
  local summary
  summary=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f %.3f", m, v[1], v[NR] }')
  local median_a median_b
  median_a=$(printf '%s\n' "${as[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }')
  median_b=$(printf '%s\n' "${bs[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }')
  read -r median low high <<<"$summary"
  printf '  %-58s %6.3f  (rounds %.3f to %.3f; %s s / %s s, %d rounds)\n' "$figure" "$median" "$low" "$high" \
    "$median_a" "$median_b" "$count"
  printf '%s\t%s\t%s\t%s\t%s s / %s s over %d rounds\n' "$figure" "$median" "$low" "$high" "$median_a" "$median_b" \
    "$count" >>"$results"
  last_median=$median
}

