#!/bin/bash
# The main window as a screen reader meets it: the client runs under Xvfb with Qt's AT-SPI
# bridge on, on a D-Bus session of its own with the accessibility bus, and dump-main-window.py
# reads its tree over AT-SPI and checks the names.
#   check-atspi.sh <corvada program> <dump-main-window.py>
# Exit 77 (skipped) only when the accessibility bus cannot be started here.
set -u
corvada=$1
script=$2
python=/usr/bin/python3   # Debian's, which has python3-pyatspi

if [ -z "${CHECK_ATSPI_INNER:-}" ]; then
  for tool in dbus-run-session xvfb-run /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is missing (packages dbus, xvfb, at-spi2-core)"
      exit 77
    fi
  done
  if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "SKIPPED: python3-pyatspi is missing"
    exit 77
  fi
  # A session bus of our own in a process group of its own: whatever the session started
  # (the accessibility bus, its registry, Xvfb) is ended with the group.
  CHECK_ATSPI_INNER=1 setsid dbus-run-session -- bash "$0" "$@" &
  session=$!
  wait "$session"
  status=$?
  kill -TERM -- "-$session" 2>/dev/null
  exit "$status"
fi

home=$(mktemp -d)
launcher_pid=
client_pid=
cleanup() {
  # xvfb-run ends its X server once the client it runs has gone.
  [ -n "$client_pid" ] && pkill -TERM -P "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$home/bus.log" 2>&1 &
launcher_pid=$!
bus_up=
for _ in $(seq 50); do
  if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
       >/dev/null 2>&1; then
    bus_up=1
    break
  fi
  sleep 0.1
done
if [ -z "$bus_up" ]; then
  echo "SKIPPED: the AT-SPI accessibility bus did not start on the test's D-Bus session"
  exit 77
fi

# A throw-away program folder whose service addresses are a closed loopback port.
cat >"$home/corvada.ini" <<INI
[URLS]
ServiceHost=http://127.0.0.1:1
WebSite=http://127.0.0.1:1
INI

# The folder's local key is in a throw-away keyring on this session, so the client unlocks
# silently and starts into its main window (a folder without a key would ask first).
mkdir -m 700 "$home/keyring-home" "$home/keyring-run" "$home/data"
export HOME="$home/keyring-home" XDG_RUNTIME_DIR="$home/keyring-run"
if ! printf "throw-away" | gnome-keyring-daemon --unlock --components=secrets >"$home/keyring.log" 2>&1; then
  echo "FAILED: gnome-keyring-daemon did not start"; cat "$home/keyring.log"; exit 1
fi
if ! "$python" - "$home/" <<'PY'
import base64, os, sys
import gi
gi.require_version("Secret", "1")
from gi.repository import Secret
schema = Secret.Schema.new("org.corvada.LocalKey", Secret.SchemaFlags.NONE,
                           {"program-folder": Secret.SchemaAttributeType.STRING})
Secret.password_store_sync(schema, {"program-folder": sys.argv[1]}, Secret.COLLECTION_DEFAULT,
                           "Corvada local key", base64.b64encode(os.urandom(32)).decode(), None)
PY
then
  echo "FAILED: the local key could not be put into the keyring"; exit 1
fi
printf 'corvada-protection 1\nsource keyring\n' >"$home/data/protection.txt"

CORVADA_HOME="$home" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$corvada" >"$home/client.log" 2>&1 &
client_pid=$!

"$python" "$script"
status=$?
if [ "$status" -ne 0 ]; then
  echo "--- client output"
  cat "$home/client.log"
fi
exit "$status"
