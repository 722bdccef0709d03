#!/usr/bin/env bash
# Checks that translations/*.ts hold exactly the texts the sources mark for translation: runs
# lupdate into copies and compares the texts (context, source, disambiguation) of each file
# with its copy. Prints what is missing or stale and exits 1 then; the fix is
# `ninja -C build corvada_lupdate` (or scripts/update-translations.sh) and translating the new
# texts. Usage: scripts/check-translations.sh [lupdate] [source root]
set -euo pipefail
lupdate="${1:-/usr/lib/qt6/bin/lupdate}"
root="$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$root"/translations/corvada_*.ts "$scratch/"
bash "$root/scripts/update-translations.sh" "$lupdate" "$root" "$scratch"/corvada_*.ts
python3 - "$root/translations" "$scratch" "$root/scripts/pseudo-translate.py" <<'PY'
import importlib.util, os, sys
import xml.etree.ElementTree as ET

# lupdate's way of writing texts is read the way the pseudo-translation reads it.
spec = importlib.util.spec_from_file_location("pseudo_translate", sys.argv[3])
pseudo_translate = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pseudo_translate)
text_of = pseudo_translate.text_of

def texts(path):
    found = set()
    for context in ET.parse(path).getroot().iter("context"):
        for m in context.findall("message"):
            found.add((context.findtext("name"), text_of(m.find("source")), text_of(m.find("comment"))))
    return found

committed, current = sys.argv[1], sys.argv[2]
stale = 0
for name in sorted(os.listdir(current)):
    have, want = texts(os.path.join(committed, name)), texts(os.path.join(current, name))
    for ctx, src, comment in sorted(want - have):
        print(f"{name}: missing [{ctx}] {src!r}")
    for ctx, src, comment in sorted(have - want):
        print(f"{name}: no longer in the sources [{ctx}] {src!r}")
    stale += len(want ^ have)
    print(f"{name}: {len(want)} texts")
if stale:
    print(f"{stale} difference(s): run scripts/update-translations.sh and translate the new texts")
    sys.exit(1)
PY
