#!/usr/bin/env bash
# Builds the Debian packages of Corvada into build/packages/ (or $CORVADA_BUILD_DIR/packages/):
# corvada (the client and corvadactl) and corvada-service. Their dependencies come from
# dpkg-shlibdeps, so build them on the Debian release they are meant for.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVADA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  # The distribution's hardening flags, as a Debian package build gets them (the CMake build
  # adds the same ones by default; see CORVADA_HARDENING). CMake reads no CPPFLAGS.
  eval "$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVADA_HARDENING=ON >/dev/null
fi
cmake --build "$build" --target corvada corvadactl corvadactl-full corvada-service corvada_install_files -j "$(nproc)"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >"$build/cpack.log") || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/packages/*.deb
