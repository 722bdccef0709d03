#!/usr/bin/env bash
# Measures "corvadactl cid" of a large file beside OpenSSL's own SHA-256 of the same file
# ("openssl dgst -sha256"): wall and CPU time and peak memory (/usr/bin/time -v), for CIDv0
# (dag-pb leaves) and CIDv1 (raw leaves). The file is random bytes in a temporary folder,
# removed at the end. Each tool runs ROUNDS times in turn; the best of each is printed.
#
# Usage: scripts/bench_cid.sh [BUILD_DIR]   Environment: SIZE_MB (default 500), ROUNDS (3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$(dirname "$here")/build}" && pwd)
ctl=$build/src/cli/corvadactl
size_mb=${SIZE_MB:-500}
rounds=${ROUNDS:-3}
[[ -x $ctl ]] || { echo "build corvadactl first ($ctl)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d /tmp/corvada-bench-cid-XXXXXX)
trap 'rm -rf "$work"' EXIT
file=$work/file
head -c "$((size_mb * 1024 * 1024))" /dev/urandom >"$file"

# One run: prints "wall_s cpu_s peak_MB".
measure() {
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + p[i] }
    /User time/ { cpu += $2 } /System time/ { cpu += $2 }
    /Maximum resident set size/ { rss = $2 / 1024 }
    END { printf "%.2f %.2f %.1f\n", wall, cpu, rss }' "$work/time"
}

declare -A best
names=("openssl dgst -sha256" "corvadactl cid (v0)" "corvadactl cid --cid-version 1")
commands=("openssl dgst -sha256 $file" "$ctl cid $file" "$ctl cid --cid-version 1 $file")
for ((r = 0; r < rounds; r++)); do
  for i in "${!names[@]}"; do
    read -r wall cpu rss < <(measure ${commands[$i]})
    if [[ -z ${best[$i]:-} ]] || awk -v a="$cpu" -v b="${best[$i]#* }" 'BEGIN { exit !(a < b) }'; then
      best[$i]="$wall $cpu $rss"
    fi
  done
done

echo "file: $size_mb MiB; best of $rounds; load average $(cut -d' ' -f1-3 /proc/loadavg)"
read -r _ base_cpu _ <<<"${best[0]}"
printf '%-34s %8s %8s %9s %8s\n' tool wall_s cpu_s peak_MB cpu_x
for i in "${!names[@]}"; do
  read -r wall cpu rss <<<"${best[$i]}"
  printf '%-34s %8s %8s %9s %8s\n' "${names[$i]}" "$wall" "$cpu" "$rss" \
    "$(awk -v a="$cpu" -v b="$base_cpu" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
echo "CIDs: $("$ctl" cid "$file") $("$ctl" cid --cid-version 1 "$file")"
