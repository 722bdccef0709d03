#!/usr/bin/env bash
# Loading a forum index with sealed titles and tags at 10,000, 100,000 and 1,000,000 posts,
# beside the bare read of the same file and CFB-8 decryption of the same fields: each size's
# index is written once into a temporary folder, then loaded by `bench_loadindex --load-once` in
# a fresh process ROUNDS times. Printed per size: the median CPU seconds of the bare work and of
# the load and their ratio, and the load's peak memory beside what stays resident after it
# (VmHWM reset before the load, VmRSS after it and malloc_trim; x_growth compares only what the
# load added to the process; reload_peak_MB: a second load of the same index replacing the
# first). Google Benchmark's repeated runs of the two smaller sizes:
# `bench_loadindex`.
#
# Usage: scripts/bench_loadindex.sh [BUILD_DIR]   Environment: SIZES ("10000 100000 1000000"), ROUNDS (3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$(dirname "$here")/build}" && pwd)
bench=$build/bench/bench_loadindex
sizes=${SIZES:-10000 100000 1000000}
rounds=${ROUNDS:-3}
[[ -x $bench ]] || { echo "build bench_loadindex first ($bench)" >&2; exit 1; }

work=$(mktemp -d /tmp/corvada-bench-loadindex-XXXXXX)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds per size"
printf '%9s %10s %10s %6s %8s %11s %7s %9s %15s\n' posts bare_cpu_s load_cpu_s x_cpu peak_MB resident_MB x_peak x_growth \
  reload_peak_MB
for n in $sizes; do
  "$bench" --write-index "$n" "$work/index$n.txt"
  for ((r = 0; r < rounds; r++)); do
    "$bench" --load-once "$work/index$n.txt" 2>/dev/null >"$work/run$r"
    [[ $(awk '$1 == "posts" { print $2 }' "$work/run$r") == "$n" ]] || { cat "$work/run$r" >&2; exit 1; }
  done
  field() { for ((r = 0; r < rounds; r++)); do awk -v k="$1" '$1 == k { print $2 }' "$work/run$r"; done | median; }
  printf '%9s %10s %10s %6s %8s %11s %7s %9s %15s\n' "$n" "$(field bare_cpu_s)" "$(field load_cpu_s)" "$(field x_cpu)" \
    "$(field peak_MB)" "$(field resident_MB)" "$(field x_peak)" "$(field x_peak_of_growth)" "$(field reload_peak_MB)"
  rm -f "$work/index$n.txt"
done
