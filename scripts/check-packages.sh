#!/usr/bin/env bash
# Builds the .deb packages, lets apt resolve them as on an empty system of this machine's
# Debian release, and installs them with dpkg into a throw-away root whose package database is
# a copy of this machine's: dpkg then refuses them unless every dependency dpkg-shlibdeps wrote
# is a package installed here. Lintian finds no errors in them. The maintainer scripts run
# outside the root (DPKG_ROOT, so they touch nothing of this machine): installing enables the
# service, and purging removes its enable link. Then the installed programs tell their version,
# dpkg checks the installed files against the packages, the service reads its 0600 root
# configuration through the credential systemd hands it, and purging leaves nothing behind.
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
dpkg-deb -f "$service" Depends | grep -q "libpq5" || fail "corvada-service does not depend on libpq"

# Lintian: no errors (the warnings left are explained in packaging/README.md).
if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$client" "$service" >&2 ||
    fail "lintian reports errors in the packages"
elif [[ -n "${CORVADA_REQUIRE_LINTIAN:-}" ]]; then
  fail "lintian is not installed"
else
  echo "note: lintian is not installed (scripts/setup.sh installs it); packages not linted" >&2
fi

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

# The maintainer scripts run here, not chrooted into the root (which has no shell): with
# DPKG_ROOT set they only change files inside it, and start nothing.
dpkg_root() { dpkg --root="$target" --log=/dev/null --force-script-chrootless "$@"; }
dpkg_root -i "$client" "$service" >"$target/dpkg.log" 2>&1 ||
  { cat "$target/dpkg.log" >&2; fail "dpkg could not install the packages"; }
wants="$target/etc/systemd/system/multi-user.target.wants/corvada-service.service"
[[ -L "$wants" ]] || fail "installing did not enable corvada-service"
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

# The configuration (with the [SECRETS]) is root's alone; the service reads the copy systemd
# makes for it (LoadCredential=: a private folder, the file readable by the service's user
# only), here made the same way for an unprivileged user.
ini="$target/etc/corvada-service/corvada-service.ini"
[[ "$(stat -c '%a %U' "$ini")" == "600 root" ]] || fail "the configuration is $(stat -c '%a %U' "$ini")"
grep -qxF "LoadCredential=corvada-service.ini:/etc/corvada-service/corvada-service.ini" \
  "$target/usr/lib/systemd/system/corvada-service.service" || fail "the unit does not load the configuration as a credential"
if [[ "$(id -u)" == 0 ]] && id nobody >/dev/null 2>&1; then
  credentials="$target/run/credentials/corvada-service.service"
  mkdir -p "$credentials" "$target/state"
  install -m 0400 -o nobody "$ini" "$credentials/corvada-service.ini"
  chown nobody "$credentials" "$target/state"
  chmod 0500 "$credentials"
  chmod 0711 "$target" "$target/run" "$target/run/credentials"
  code="$(setpriv --reuid=nobody --regid=nogroup --clear-groups "$target/usr/bin/corvada-service" mint-quibs \
    --config "$credentials/corvada-service.ini" --db "$target/state/service.db" 100)" ||
    fail "the service user cannot read its configuration credential"
  [[ -n "$code" ]] || fail "mint-quibs printed no code"
  setpriv --reuid=nobody --regid=nogroup --clear-groups cat "$ini" >/dev/null 2>&1 &&
    fail "another user can read the configuration"
  rm -rf "$target/run" "$target/state"
fi

dpkg_root --purge corvada corvada-service >>"$target/dpkg.log" 2>&1 ||
  { cat "$target/dpkg.log" >&2; fail "dpkg could not purge the packages"; }
left="$(find "$target/usr" "$target/etc" -type f 2>/dev/null || true)"
[[ -z "$left" ]] || fail "purging left files: $left"
links="$(find "$target/etc" -type l 2>/dev/null || true)"
[[ -z "$links" ]] || fail "purging left links: $links"
echo "packages checked: $(basename "$client") $(basename "$service")"
