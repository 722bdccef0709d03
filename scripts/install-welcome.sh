#!/usr/bin/env bash
# Writes the welcome document of a complete installation into a program folder, its links
# pointing at the given web site. Usage: scripts/install-welcome.sh PROGRAM_FOLDER WEBSITE
# A welcome document already there is kept, unless it is the placeholder the program writes
# when none was installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="$1"
site="${2%/}"
target="$folder/data/newForum.rtf"
if [[ -f "$target" ]] && ! grep -q "This installation was only partial" "$target"; then
  exit 0
fi
(umask 077 && mkdir -p "$folder/data")
template="$(cat "$root/share/welcome.rtf")"
(umask 077 && printf '%s\n' "${template//@WEBSITE@/$site}" > "$target")
