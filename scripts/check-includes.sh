#!/usr/bin/env bash
# Checks the rooms of the tree: which folder may include which, where window handlers live, and
# that each build target lists its own sources. Prints every breach; exits 1 when there is one.
# Usage: scripts/check-includes.sh [source root]
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$root"
breaches=0
breach() { echo "$1"; breaches=$((breaches + 1)); }

# includes FOLDER: "file:included/header.h" for every project #include in FOLDER's sources.
includes() {
  find "$1" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 grep -HoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' 2>/dev/null |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]+"(.*)"/:\1/' || true
}

# forbid FOLDER REGEX WHY: no source in FOLDER includes a header matching REGEX.
forbid() {
  local folder="$1" pattern="$2" why="$3"
  while IFS=: read -r file header; do
    if [[ "$header" =~ $pattern ]]; then breach "$file includes $header: $why"; fi
  done < <(includes "$folder")
}

# Only the window code includes the window.
for folder in src/*/; do
  [ "$folder" = "src/app/" ] && continue
  forbid "${folder%/}" '^app/' 'only src/app includes the window and its facilities'
done
forbid service '^app/' 'only src/app includes the window and its facilities'

# The layers below the subsystems know nothing of them.
for folder in src/storage src/net src/ipfs src/protocol src/platform; do
  forbid "$folder" '^(forums|posts|drafts|search|cli)/' 'a lower layer does not include a subsystem'
done
# The search index knows files and text, not the subsystems whose documents it holds.
forbid src/search '^(forums|posts|drafts|cli)/' 'the search index stands below the subsystems'
forbid src/protocol '^(storage|net|ipfs|platform)/' 'the protocol stands alone'
for folder in src/forums src/posts src/drafts; do
  forbid "$folder" '^cli/' 'subsystems do not include the command-line tool'
done
# The service shares only the protocol, IPFS addressing and the default secrets with the client.
forbid service '^(storage/[^s]|storage/s[^h]|net|forums|posts|drafts|search|platform|cli)' \
  'the service shares only protocol/, ipfs/ and storage/sharedsecrets.h'

# The service's HTTP engine stands below its routes, store and IPFS node: besides its own room
# it knows only the answer it is handed (reply.h) and the pools work runs on.
while IFS=: read -r file header; do
  case "$header" in
    service/http/*|service/reply.h|service/workerpool.h) ;;
    service/*) breach "$file includes $header: the HTTP engine does not include the layers above it" ;;
  esac
done < <(includes service/http)

# Window handlers live with the window.
while read -r file; do
  breach "$file: window handlers belong under src/app"
done < <(find src -name '*_handlers.cpp' -not -path 'src/app/*' | sort)

# The subsystems' controllers are given what they use: none includes the main window.
for folder in src/app/forums src/app/posts src/app/drafts; do
  forbid "$folder" '^app/corvadaMain\.h$' 'a controller is given its components, not the window'
done

# Each target lists its sources: no CMakeLists gathers files with a glob.
while IFS=: read -r file line _; do
  breach "$file:$line: a glob; list the sources instead"
done < <(find CMakeLists.txt src service tests bench fuzz packaging -name CMakeLists.txt -print0 |
           xargs -0 grep -niE 'file[[:space:]]*\([[:space:]]*GLOB' || true)

if [ "$breaches" -gt 0 ]; then
  echo "$breaches breach(es) of the include rules"
  exit 1
fi
echo "include rules hold"
