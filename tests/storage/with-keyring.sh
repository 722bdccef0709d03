#!/usr/bin/env bash
# Runs a test program against Debian's gnome-keyring daemon on a private D-Bus session, with a
# throw-away home and runtime folder, so the member's own keyring is never touched. The daemon's
# login keyring is made and unlocked with a throw-away password on standard input (the tests run
# without a display, as root on CI; an empty password makes the daemon leave the keyring
# uncreated and ask through a prompter that cannot open). When the daemon cannot start, the program still runs, with
# CORVADA_KEYRING_SKIP saying why, and its keyring tests skip with that text.
# Usage: with-keyring.sh program [arguments...]
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    CORVADA_KEYRING_SKIP="$tool is not installed (scripts/setup.sh installs it)" "$@"
    exit $?
  fi
done

dbus-run-session -- bash -c '
  if printf "throw-away" | gnome-keyring-daemon --unlock --components=secrets >"$XDG_RUNTIME_DIR/daemon.out" 2>&1; then
    export CORVADA_KEYRING_RUNNING=1
  else
    export CORVADA_KEYRING_SKIP="gnome-keyring-daemon did not start: $(tr "\n" " " <"$XDG_RUNTIME_DIR/daemon.out")"
  fi
  "$@"' with-keyring "$@"
