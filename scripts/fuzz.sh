#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60) from its seed corpus and dictionary (see
# fuzz/targets.txt). New inputs found on the way go to a scratch folder, not the repository;
# FUZZ_MERGE=1 merges the interesting ones into the target's first corpus afterwards. Findings
# (crashes, sanitizer reports, failed properties, slow or memory-hungry inputs) are kept under
# the scratch folder and listed at the end; the exit status is 1 when there is one.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVADA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
only=("$@")

"$root/scripts/fuzz-build.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/corvada-fuzz.XXXXXX")"
export UBSAN_OPTIONS=print_stacktrace=1
findings=()
while read -r target corpora dict; do
  [[ -z "$target" || "$target" == \#* ]] && continue
  if ((${#only[@]})) && [[ ! " ${only[*]} " == *" $target "* ]]; then continue; fi
  mkdir -p "$work/$target/new" "$work/$target/findings"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=128
        -max_len=16384 -print_final_stats=1 -artifact_prefix="$work/$target/findings/")
  [[ "$dict" != "-" ]] && args+=(-dict="$root/fuzz/dict/$dict")
  echo "fuzz: $target for ${seconds}s (log $work/$target/log)"
  status=0
  seeds=()
  for corpus in ${corpora//,/ }; do seeds+=("$root/fuzz/corpus/$corpus"); done
  "$build/fuzz/$target" "${args[@]}" "$work/$target/new" "${seeds[@]}" >"$work/$target/log" 2>&1 ||
    status=$?
  if ((status != 0)) || [[ -n "$(ls -A "$work/$target/findings")" ]]; then
    findings+=("$target")
    echo "fuzz: $target FOUND something (exit $status):"
    grep -E -A6 '^==== PROPERTY FAILED|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
      "$work/$target/log" | head -30 || true
    ls -1 "$work/$target/findings" | sed "s|^|    $work/$target/findings/|"
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$target/log" | tail -1 || true
  fi
  if [[ "${FUZZ_MERGE:-0}" == 1 ]]; then
    "$build/fuzz/$target" -merge=1 "${seeds[0]}" "$work/$target/new" \
      >"$work/$target/merge.log" 2>&1 || true
  fi
done <"$root/fuzz/targets.txt"

if ((${#findings[@]})); then
  echo "fuzz: findings in ${findings[*]}; inputs and logs under $work"
  echo "fuzz: keep a fixed finding as fuzz/crashes/<target>/<name> so the tests replay it."
  exit 1
fi
echo "fuzz: no findings (logs under $work)"
