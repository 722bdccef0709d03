#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (no display needed:
# GUI tests use Qt's offscreen platform).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "${CORVADA_BUILD_DIR:-$root/build}"
ctest --output-on-failure --timeout 900
