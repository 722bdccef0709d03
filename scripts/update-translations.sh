#!/usr/bin/env bash
# Brings the translation files up to date with the texts in the sources: new texts are added
# (unfinished), texts gone from the sources are dropped. Usage:
#   scripts/update-translations.sh [lupdate] [source root] [file.ts ...]
# Without .ts files, every translations/corvada_*.ts of the source root. No source locations
# are written, so moving code does not change the files.
set -euo pipefail
lupdate="${1:-/usr/lib/qt6/bin/lupdate}"
root="$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
shift $(( $# < 2 ? $# : 2 ))
if [ $# -eq 0 ]; then set -- "$root"/translations/corvada_*.ts; fi
# The window code and the subsystems whose flows build the messages the window shows.
# translated() (platform/translation.h) takes QCoreApplication::translate's arguments.
cd "$root"
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h \
  -tr-function-alias translate+=translated -I src \
  src/app src/forums src/posts src/drafts src/search src/platform src/net/proxysettings.cpp \
  src/net/transfererrors.cpp \
  -ts "$@"
