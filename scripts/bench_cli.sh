#!/usr/bin/env bash
# Measures how quickly corvadactl starts: "corvadactl --version" and "corvadactl cid" of a 1 MB
# file beside "sha256sum --version" and "sha256sum" of the same file, in one run. Each command
# runs RUNS times in a loop (the loop's own cost is the same for every command); the loops take
# turns for ROUNDS rounds and the median round is printed: wall and CPU (user + system)
# milliseconds per run, and the ratio to the sha256sum yardstick, with corvadactl-full alike. The peak memory of one run
# of each comes from /usr/bin/time -v. The file is random bytes in a temporary folder.
#
# Usage: scripts/bench_cli.sh [BUILD_DIR]   Environment: RUNS (default 200), ROUNDS (5), SIZE_KB (1024)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$(dirname "$here")/build}" && pwd)
ctl=$build/src/cli/corvadactl
runs=${RUNS:-200}
rounds=${ROUNDS:-5}
size_kb=${SIZE_KB:-1024}
[[ -x $ctl ]] || { echo "build corvadactl first ($ctl)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d /tmp/corvada-bench-cli-XXXXXX)
trap 'rm -rf "$work"' EXIT
file=$work/file
head -c "$((size_kb * 1024))" /dev/urandom >"$file"

full=$build/src/cli/corvadactl-full
names=("sha256sum --version" "corvadactl --version" "corvadactl-full --version" "sha256sum FILE" "corvadactl cid FILE"
       "corvadactl-full cid FILE")
commands=("sha256sum --version" "$ctl --version" "$full --version" "sha256sum $file" "$ctl cid $file" "$full cid $file")
# The ratio of each corvadactl line is to its sha256sum line. corvadactl-full links Qt, libcurl
# and the rest, as corvadactl did before it handed those commands on: it shows what the split saves.
yardstick=(-1 0 0 -1 3 3)

peak_mb() {
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1
  awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time"
}

# shellcheck source=scripts/bench-turns.sh
source "$here/bench-turns.sh"
take_turns

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs x $rounds rounds; file $size_kb KB"
printf '%-28s %9s %9s %8s %8s %8s\n' command wall_ms cpu_ms peak_MB x_wall x_cpu
declare -A mw mc
for i in "${!commands[@]}"; do
  mw[$i]=$(median <<<"${walls[$i]}")
  mc[$i]=$(median <<<"${cpus[$i]}")
  peak=$(peak_mb ${commands[$i]})
  ratio_w=- ratio_c=-
  if ((yardstick[i] >= 0)); then
    y=${yardstick[$i]}
    ratio_w=$(awk -v a="${mw[$i]}" -v b="${mw[$y]}" 'BEGIN { printf "%.2f", a / b }')
    ratio_c=$(awk -v a="${mc[$i]}" -v b="${mc[$y]}" 'BEGIN { printf "%.2f", a / b }')
  fi
  printf '%-28s %9s %9s %8s %8s %8s\n' "${names[$i]}" "${mw[$i]}" "${mc[$i]}" "$peak" "$ratio_w" "$ratio_c"
done
