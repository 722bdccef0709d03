#!/usr/bin/env bash
# Replays every seed in fuzz/corpus and every past finding in fuzz/crashes through its fuzz
# target, so a fixed fault stays fixed. Inputs of faults not fixed yet wait in fuzz/pending
# and are not replayed. Usage: scripts/fuzz-replay.sh (builds build-fuzz/ first).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVADA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/fuzz-build.sh"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1
failed=()
passed_inputs=0
while read -r target corpora _; do
  [[ -z "$target" || "$target" == \#* ]] && continue
  dirs=("$root/fuzz/crashes/$target")
  for corpus in ${corpora//,/ }; do dirs+=("$root/fuzz/corpus/$corpus"); done
  inputs=()
  for dir in "${dirs[@]}"; do
    [[ -d "$dir" ]] && while IFS= read -r -d '' f; do inputs+=("$f"); done \
      < <(find "$dir" -type f -print0 | sort -z)
  done
  ((${#inputs[@]})) || continue
  # Given files, a libFuzzer target runs each once and stops at the first failure.
  if "$build/fuzz/$target" -artifact_prefix="$scratch/" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=128 "${inputs[@]}" >"$scratch/$target.log" 2>&1; then
    echo "fuzz replay: $target: ${#inputs[@]} inputs pass"
    passed_inputs=$((passed_inputs + ${#inputs[@]}))
  else
    echo "fuzz replay: $target FAILED; its output:"
    grep -v '^Running:\|^Executed ' "$scratch/$target.log" | head -60
    failed+=("$target")
  fi
done <"$root/fuzz/targets.txt"
if ((${#failed[@]})); then
  echo "fuzz replay: failures in ${failed[*]}"
  echo "fuzz-replay: $passed_inputs passed, ${#failed[@]} failed"
  exit 1
fi
echo "fuzz-replay: $passed_inputs passed, 0 failed"
