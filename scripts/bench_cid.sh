#!/usr/bin/env bash
# Measures "corvadactl cid" of a large file beside OpenSSL's own SHA-256 of the same file
# ("openssl dgst -sha256"), Debian's ipfs_cid (package ipfs-cid) and the JavaScript UnixFS
# importer (npm, into the tests' cache): wall and CPU time and peak memory (/usr/bin/time -v),
# for CIDv0 (dag-pb leaves) and CIDv1 (raw leaves). Their CIDs are compared with ours first.
# The file is random bytes in a temporary folder, removed at the end. Each tool runs ROUNDS
# times in turn; the best of each is printed. A tool that is missing is left out, and said so.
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
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + p[i] }
    /User time/ { cpu += $2 } /System time/ { cpu += $2 }
    /Maximum resident set size/ { rss = $2 / 1024 }
    END { printf "%.2f %.2f %.1f\n", wall, cpu, rss }' "$work/time"
}

declare -A best
names=("openssl dgst -sha256" "corvadactl cid (v0)" "corvadactl cid --cid-version 1")
commands=("openssl dgst -sha256 $file" "$ctl cid $file" "$ctl cid --cid-version 1 $file")
ours_v0=$("$ctl" cid "$file")
ours_v1=$("$ctl" cid --cid-version 1 "$file")
# ipfs_cid prints both versions of its dag-pb DAG as JSON: its CIDv0 must be ours.
if command -v ipfs_cid >/dev/null; then
  theirs=$(ipfs_cid "$file" 2>/dev/null | sed -n 's/.*"CIDv0":"\([^"]*\)".*/\1/p')
  [[ $theirs == "$ours_v0" ]] || { echo "ipfs_cid gives $theirs, corvadactl $ours_v0" >&2; exit 1; }
  names+=("ipfs_cid (v0)"); commands+=("ipfs_cid $file")
else
  echo "ipfs_cid is not installed (apt-get install ipfs-cid): left out" >&2
fi
if npm_dir=$("$(dirname "$here")/tests/support/npm-install.sh" cid-importer \
    ipfs-unixfs-importer@17.1.1 2>/dev/null); then
  cp "$(dirname "$here")/bench/cid_importer.mjs" "$npm_dir/"
  for v in 0 1; do
    theirs=$(node "$npm_dir/cid_importer.mjs" "$file" "$v")
    ours=$ours_v0; [[ $v == 1 ]] && ours=$ours_v1
    [[ $theirs == "$ours" ]] || { echo "the npm importer gives $theirs for v$v, corvadactl $ours" >&2; exit 1; }
  done
  names+=("npm importer (v0)" "npm importer (v1)")
  commands+=("node $npm_dir/cid_importer.mjs $file 0" "node $npm_dir/cid_importer.mjs $file 1")
else
  echo "the npm importer could not be installed: left out" >&2
fi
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
echo "CIDs: $ours_v0 $ours_v1"
