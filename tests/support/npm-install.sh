#!/usr/bin/env bash
# Installs npm packages for tests into a cache folder once and prints that folder.
#   tests/support/npm-install.sh NAME PACKAGE@VERSION...
# The folder is $CORVADA_NPM_CACHE/NAME (default ~/.cache/corvada/npm/NAME); a later call with
# the same packages reuses it. Exits 77 when the npm registry cannot be reached (the caller
# skips its test), 1 on any other failure.
set -euo pipefail
name="$1"; shift
root="${CORVADA_NPM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvada/npm}"
dir="$root/$name"
mkdir -p "$dir"
wanted="$*"
exec 9>"$dir/.lock"
flock 9  # test programs running side by side install once
if [[ -f "$dir/.installed" && "$(cat "$dir/.installed")" == "$wanted" ]]; then
  echo "$dir"
  exit 0
fi
command -v npm >/dev/null || { echo "npm is not installed" >&2; exit 77; }
log="$dir/install.log"
if ! (cd "$dir" && npm install --no-audit --no-fund --no-save --prefix "$dir" "$@") >"$log" 2>&1; then
  if grep -qE 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|network' "$log"; then
    echo "the npm registry cannot be reached:" >&2; tail -5 "$log" >&2
    exit 77
  fi
  cat "$log" >&2
  exit 1
fi
echo "$wanted" >"$dir/.installed"
echo "$dir"
