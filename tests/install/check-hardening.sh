#!/usr/bin/env bash
# Checks that each program given was built with the distribution's hardening: position-
# independent (PIE), full RELRO (read-only relocations, bound at start: BIND_NOW), the stack
# protector, and fortified libc calls (__*_chk). Usage: check-hardening.sh PROGRAM...
set -euo pipefail
failed=0
fail() { echo "FAIL: $1: $2" >&2; failed=1; }
for program in "$@"; do
  name="$(basename "$program")"
  [[ -x "$program" ]] || { fail "$name" "not built"; continue; }
  header="$(readelf -hW "$program")"
  dynamic="$(readelf -dW "$program")"
  segments="$(readelf -lW "$program")"
  symbols="$(nm -D "$program")"
  grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "$name" "not a position-independent executable"
  grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" || fail "$name" "no PIE flag"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "$name" "no RELRO segment"
  grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$name" "symbols not bound at start (-z now)"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name" "no stack protector"
  grep -q '_chk@' <<<"$symbols" || fail "$name" "no fortified libc call (_FORTIFY_SOURCE)"
  echo "$name: PIE, full RELRO, stack protector, $(grep -c '_chk@' <<<"$symbols") fortified calls"
done
exit "$failed"
