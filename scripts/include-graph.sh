#!/usr/bin/env bash
# Prints which folder of the program includes which: one line per pair of folders, with the
# number of #include lines behind it. Usage: scripts/include-graph.sh [source root]
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$root"
find src service -name '*.cpp' -o -name '*.h' | sort | while read -r file; do
  from="$(dirname "$file")"
  { grep -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" || true; } |
    sed -E 's/.*"(.*)"/\1/' |
    while read -r inc; do
      if [ -f "src/$inc" ]; then to="$(dirname "src/$inc")"
      elif [ -f "$inc" ]; then to="$(dirname "$inc")"
      else continue  # generated headers and same-folder includes by bare name
      fi
      [ "$from" = "$to" ] || echo "$from -> $to"
    done
done | sort | uniq -c | awk '{ printf "%-22s -> %-22s %4d\n", $2, $4, $1 }'
