#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR with the prefix /usr, then checks every installed
# file and its mode, validates the desktop entry, the metainfo, the man pages and the systemd
# unit, runs the installed programs' --version without a display, and starts the installed
# client offscreen with an empty HOME to see the user's folder made private.
# Usage: check-installed.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
app_id=example.corvada.Corvada

work="$(mktemp -d)"
client_pid=""
cleanup() {
  if [[ -n "$client_pid" ]]; then kill "$client_pid" 2>/dev/null || true; wait "$client_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dest="$work/root"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# Every file the install makes, with its mode; anything more or less is a fault.
expected="$work/expected"
{
  for p in corvada corvadactl corvada-service; do echo "755 /usr/bin/$p"; done
  echo "755 /usr/libexec/corvada/corvadactl-full"
  echo "644 /usr/share/applications/$app_id.desktop"
  echo "644 /usr/share/metainfo/$app_id.metainfo.xml"
  for s in 16 22 24 32 48 64 128 256 512; do echo "644 /usr/share/icons/hicolor/${s}x${s}/apps/$app_id.png"; done
  echo "644 /usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  echo "644 /usr/share/man/man1/corvada.1.gz"
  echo "644 /usr/share/man/man1/corvadactl.1.gz"
  echo "644 /usr/share/man/man8/corvada-service.8.gz"
  echo "644 /usr/share/corvada/corvada.ini"
  echo "644 /usr/share/corvada/welcome.rtf"
  echo "644 /usr/lib/systemd/system/corvada-service.service"
  echo "600 /etc/corvada-service/corvada-service.ini"
  for p in corvada corvada-service; do
    echo "644 /usr/share/doc/$p/copyright"
    echo "644 /usr/share/doc/$p/changelog.gz"
  done
} | sort >"$expected"
(cd "$dest" && find . -type f -printf '%m /%P\n' | sort) >"$work/actual"
diff -u "$expected" "$work/actual" >&2 || fail "installed files or modes differ (- expected, + installed)"

# Icons are the size their folder names.
for s in 16 22 24 32 48 64 128 256 512; do
  size="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' \
    "$dest/usr/share/icons/hicolor/${s}x${s}/apps/$app_id.png")"
  [[ "$size" == "${s}x${s}" ]] || fail "the ${s}x${s} icon is $size"
done

desktop-file-validate "$dest/usr/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$dest/usr/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"
newest="$(python3 -c 'import sys, xml.etree.ElementTree as E; print(E.parse(sys.argv[1]).find("releases/release").get("version"))' \
  "$dest/usr/share/metainfo/$app_id.metainfo.xml")"
[[ "$newest" == "$version" ]] || fail "the metainfo's newest release is $newest, the program is $version"

for page in man1/corvada.1 man1/corvadactl.1 man8/corvada-service.8; do
  text="$(zcat "$dest/usr/share/man/$page.gz")"
  grep -q "^\.SH EXIT STATUS" <<<"$text" || fail "$page has no exit status section"
  grep -q "Corvada $version" <<<"$text" || fail "$page does not name version $version"
  warnings="$(groff -man -ww -z <<<"$text" 2>&1)"
  [[ -z "$warnings" ]] || fail "$page: $warnings"
done

unit="$dest/usr/lib/systemd/system/corvada-service.service"
for line in "ExecStart=/usr/bin/corvada-service --config %d/corvada-service.ini" \
  "LoadCredential=corvada-service.ini:/etc/corvada-service/corvada-service.ini" \
  DynamicUser=yes User=corvada-service StateDirectory=corvada-service ProtectSystem=strict \
  NoNewPrivileges=yes PrivateTmp=yes ProtectHome=yes; do
  grep -qxF "$line" "$unit" || fail "the unit lacks $line"
done
# Verified against the host's systemd, with the program taken from the DESTDIR.
mkdir "$work/unit"
sed "s|=/usr/bin/|=$dest/usr/bin/|" "$unit" >"$work/unit/corvada-service.service"
SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$work/unit/corvada-service.service" ||
  fail "systemd-analyze verify"
# The service accepts its installed configuration (--db keeps the store out of /var/lib).
code="$("$dest/usr/bin/corvada-service" mint-quibs --config "$dest/etc/corvada-service/corvada-service.ini" \
  --db "$work/service.db" 100)" || fail "corvada-service does not accept its installed configuration"
[[ -n "$code" ]] || fail "mint-quibs printed no code"

# No display: the version options must answer before any window system is needed.
for p in corvada corvadactl corvada-service; do
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$dest/usr/bin/$p" --version)" ||
    fail "$p --version failed"
  [[ "$out" == "$p $version" ]] || fail "$p --version printed '$out'"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$dest/usr/bin/corvada" --help | grep -q "^Usage: corvada" ||
  fail "corvada --help"

# First start of the installed client for a user with an empty home. A first start asks where
# the folder's local key is to live, which no script can answer offscreen: the key is put into a
# throw-away keyring on a D-Bus session of the test's own beforehand (with the marker that says
# so), so the client unlocks silently and goes on to make its folder.
home="$work/home"
mkdir -m 755 "$home"
folder="$home/.local/share/corvada"
mkdir -m 700 "$home/.local" "$home/.local/share" "$folder" "$folder/data" "$work/keyring" "$work/run"
printf 'corvada-protection 1\nsource keyring\n' >"$folder/data/protection.txt"
chmod 600 "$folder/data/protection.txt"
cat >"$work/seed-keyring.py" <<'PY'
import base64, os, sys
import gi
gi.require_version("Secret", "1")
from gi.repository import Secret
schema = Secret.Schema.new("org.corvada.LocalKey", Secret.SchemaFlags.NONE,
                           {"program-folder": Secret.SchemaAttributeType.STRING})
Secret.password_store_sync(schema, {"program-folder": sys.argv[1]}, Secret.COLLECTION_DEFAULT,
                           "Corvada local key", base64.b64encode(os.urandom(32)).decode(), None)
PY
env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" \
  KEYRING_DATA="$work/keyring" SEED="$work/seed-keyring.py" FOLDER="$folder/" CLIENT="$dest/usr/bin/corvada" \
  setsid dbus-run-session -- bash -c '
    printf "throw-away" | XDG_DATA_HOME="$KEYRING_DATA" gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
    /usr/bin/python3 "$SEED" "$FOLDER" && exec "$CLIENT"' \
  >"$work/client.log" 2>&1 &
client_pid=$!
# The search index is made by a worker started with the window: wait for both, and for the
# worker's first transaction to end.
for _ in $(seq 600); do
  [[ -d "$folder/data/hashes" && -f "$folder/data/searchindex.sqlite" &&
    ! -e "$folder/data/searchindex.sqlite-journal" ]] && break
  kill -0 "$client_pid" 2>/dev/null || { cat "$work/client.log" >&2; fail "the client ended early"; }
  sleep 0.1
done
[[ -d "$folder/data/hashes" ]] || { cat "$work/client.log" >&2; fail "no data folder after 60 s"; }
kill -- "-$client_pid" 2>/dev/null || kill "$client_pid"
wait "$client_pid" 2>/dev/null || true
client_pid=""

# A client killed inside a later index transaction may leave SQLite's rollback journal (rolled
# back at the next start); it must be as private as the index itself.
modes="$(cd "$home" && find . -printf '%m %y /%P\n' | grep -v '^600 f /.local/share/corvada/data/searchindex.sqlite-journal$' | sort)"
expected_modes="$(sort <<'MODES'
755 d /
700 d /.local
700 d /.local/share
700 d /.local/share/corvada
600 f /.local/share/corvada/corvada.ini
700 d /.local/share/corvada/data
700 d /.local/share/corvada/data/edits
700 d /.local/share/corvada/data/forums
700 d /.local/share/corvada/data/hashes
600 f /.local/share/corvada/data/newForum.rtf
600 f /.local/share/corvada/data/protection.txt
600 f /.local/share/corvada/data/searchindex.sqlite
MODES
)"
diff -u <(echo "$expected_modes") <(echo "$modes") >&2 || fail "the user's folder differs (- expected, + made)"
cmp -s "$folder/corvada.ini" "$dest/usr/share/corvada/corvada.ini" || fail "corvada.ini is not the installed default"
grep -q "https://www.corvada.example" "$folder/data/newForum.rtf" || fail "the welcome document does not link the web site"
if grep -q -e "@WEBSITE@" -e "This installation was only partial" "$folder/data/newForum.rtf"; then
  fail "the welcome document is not the installed one"
fi
# An installed system has neither the developer's start script nor its sample forum.
if grep -q -i -e "start script" -e "sample forum" -e "TheZanyJournal" "$folder/data/newForum.rtf"; then
  fail "the welcome document speaks of the start script or the sample forum"
fi
# corvadactl hands export to corvadactl-full in libexec, which must still find the program folder
# the way corvadactl in /usr/bin does: the user's own, made by this first command.
home2="$work/home2"
mkdir -m 755 "$home2"
env -i HOME="$home2" PATH=/usr/bin:/bin "$dest/usr/bin/corvadactl" export --forum Nothing --to "$work/export" \
  >"$work/export.log" 2>&1 || true
grep -q "Nothing" "$work/export.log" || { cat "$work/export.log" >&2; fail "corvadactl export did not run"; }
[[ -f "$home2/.local/share/corvada/corvada.ini" ]] ||
  { cat "$work/export.log" >&2; fail "corvadactl export did not use the user's folder"; }
# Nothing was written beside the programs.
[[ "$(ls "$dest/usr/bin")" == $'corvada\ncorvada-service\ncorvadactl' ]] || fail "files appeared in /usr/bin"
[[ "$(ls "$dest/usr/libexec/corvada")" == corvadactl-full ]] || fail "files appeared in /usr/libexec/corvada"
echo "installed layout checked"
