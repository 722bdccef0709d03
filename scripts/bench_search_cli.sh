#!/usr/bin/env bash
# Measures how quickly "corvadactl search" answers beyond the program's own start: a rare word
# (in one post of POSTS) and a common one (in every post), each timed against
# "corvadactl --version" (and "corvadactl-full --version") in the same run, over a program folder of POSTS kept posts of about
# 2 KB. The index is built once before the timing (the first search builds it). Each command
# runs RUNS times in a loop; the loops take turns for ROUNDS rounds and the median round is
# printed: wall and CPU (user + system) milliseconds per run, and the search's wall time beyond
# --version.
#
# Usage: scripts/bench_search_cli.sh [BUILD_DIR]   Environment: POSTS (10000), RUNS (20), ROUNDS (5)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$(dirname "$here")/build}" && pwd)
ctl=$build/src/cli/corvadactl
posts=${POSTS:-10000}
runs=${RUNS:-20}
rounds=${ROUNDS:-5}
[[ -x $ctl && -x $build/src/cli/corvadactl-full ]] || { echo "build corvadactl and corvadactl-full first" >&2; exit 1; }

work=$(mktemp -d /tmp/corvada-bench-search-XXXXXX)
trap 'rm -rf "$work"' EXIT
export CORVADA_HOME=$work/
python3 - "$work" "$posts" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
posts = os.path.join(root, "data/forums/F1/downloaded")
os.makedirs(posts)
os.makedirs(os.path.join(root, "data/edits"))
words = ["forum", "post", "member", "quib", "the", "of", "privacy", "caf\\'e9", "editor", "draft",
         "index", "gateway", "and", "seal", "river", "bank", "morning", "letter"]
rng = random.Random(7)
index = ["header"]
for i in range(count):
    cid = "Qm%044d" % i
    text = " ".join(rng.choice(words) for _ in range(300))
    if i == count // 2:
        text += " quokkaberry"
    with open(os.path.join(posts, cid + ".rtf"), "w") as f:
        f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0 commonword " + text + "\\par}")
    index += ["author%d" % i, "news", "Post %d" % i, cid, str(1700000000 + i)]
with open(os.path.join(root, "data/forums/F1/index.txt"), "w") as f:
    f.write("\n".join(index) + "\n")
PY
"$ctl" search quokkaberry >/dev/null  # builds the index

# corvadactl hands search to corvadactl-full (Qt, libcurl and the rest): its own start is shown
# for what the search itself adds.
full=$build/src/cli/corvadactl-full
names=("corvadactl --version" "corvadactl-full --version" "corvadactl search RARE" "corvadactl search --posts RARE"
       "corvadactl search COMMON")
commands=("$ctl --version" "$full --version" "$ctl search quokkaberry" "$ctl search --posts quokkaberry"
          "$ctl search commonword")
# shellcheck source=scripts/bench-turns.sh
source "$here/bench-turns.sh"
take_turns

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $posts kept posts; $runs runs x $rounds rounds"
printf '%-34s %10s %10s %14s\n' command wall_ms cpu_ms beyond_start
base=$(echo "${walls[0]}" | median)
for i in "${!names[@]}"; do
  w=$(echo "${walls[$i]}" | median)
  c=$(echo "${cpus[$i]}" | median)
  printf '%-34s %10.2f %10.2f %14.2f\n' "${names[$i]}" "$w" "$c" "$(awk -v a="$w" -v b="$base" 'BEGIN { print a - b }')"
done
