#!/usr/bin/env bash
# Builds the .deb packages, lets apt resolve them as on an empty system of this machine's
# Debian release, and installs them with dpkg into a throw-away root whose package database is
# a copy of this machine's: dpkg then refuses them unless every dependency dpkg-shlibdeps wrote
# is a package installed here. Then the installed programs tell their version, dpkg checks the
# installed files against the packages, and purging leaves nothing behind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVADA_BUILD_DIR:-$root/build}"
"$root/scripts/package.sh" >/dev/null
version="$(sed -n 's/^project(Corvada VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
client="$(ls "$build"/packages/corvada_"$version"_*.deb)"
service="$(ls "$build"/packages/corvada-service_"$version"_*.deb)"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The dependencies are the real libraries, not an empty list.
dpkg-deb -f "$client" Depends | grep -q "libqt6widgets6" || fail "corvada does not depend on Qt"
dpkg-deb -f "$service" Depends | grep -q "libmicrohttpd12" || fail "corvada-service does not depend on libmicrohttpd"

target="$(mktemp -d)"
trap 'rm -rf "$target"' EXIT
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
cp /var/lib/dpkg/status "$target/var/lib/dpkg/status"
touch "$target/var/lib/dpkg/available"
# apt resolves the packages as on a system with nothing installed, from this machine's
# Debian package lists: every dependency must be a package of that release.
if compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null; then
  : >"$target/empty-status"
  apt-get -s -o Dir::State::status="$target/empty-status" install "$client" "$service" \
    >"$target/apt.log" 2>&1 || { cat "$target/apt.log" >&2; fail "apt cannot resolve the packages' dependencies"; }
else
  echo "note: no apt package lists here (apt-get update makes them); apt's resolution not checked" >&2
fi

# The packages carry no maintainer scripts, so nothing has to run inside the root.
dpkg --root="$target" --log=/dev/null -i "$client" "$service" >"$target/dpkg.log" 2>&1 ||
  { cat "$target/dpkg.log" >&2; fail "dpkg could not install the packages"; }
for p in corvada corvada-service; do
  [[ "$(dpkg-query --root="$target" -W -f='${Status}' "$p")" == "install ok installed" ]] ||
    fail "$p is not installed"
done
problems="$(dpkg --root="$target" --verify corvada corvada-service)"
[[ -z "$problems" ]] || fail "installed files differ from the packages: $problems"
[[ -f "$target/etc/corvada-service/corvada-service.ini" ]] || fail "no service configuration in /etc"
dpkg-query --root="$target" --showformat='${Conffiles}' -W corvada-service |
  grep -q "/etc/corvada-service/corvada-service.ini" || fail "the service configuration is no conffile"

for p in corvada corvadactl corvada-service; do
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$target/usr/bin/$p" --version)" ||
    fail "$p --version failed"
  [[ "$out" == "$p $version" ]] || fail "$p --version printed '$out'"
done

dpkg --root="$target" --log=/dev/null --purge corvada corvada-service >>"$target/dpkg.log" 2>&1 ||
  { cat "$target/dpkg.log" >&2; fail "dpkg could not purge the packages"; }
left="$(find "$target/usr" "$target/etc" -type f 2>/dev/null || true)"
[[ -z "$left" ]] || fail "purging left files: $left"
echo "packages checked: $(basename "$client") $(basename "$service")"
