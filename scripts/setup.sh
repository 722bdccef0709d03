#!/usr/bin/env bash
# Installs every Debian package Corvada needs to build, test and run. Safe to run again:
# apt only installs what is missing. Usage: scripts/setup.sh (abiword, the default
# RTF editor, is also what the tests convert the composer's documents with).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev libxkbcommon-dev
  libssl-dev zlib1g-dev libzip-dev libcurl4-openssl-dev
  libsqlite3-dev nlohmann-json3-dev libcpp-httplib-dev
  libargon2-dev libsecret-1-dev gnome-keyring dbus-daemon
  prometheus-cpp-dev prometheus
  libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev libfiu-dev fiu-utils
  wrk nginx-light python3 poppler-utils
  xvfb xauth fonts-dejavu-core
  chromium chromium-driver
  clang libclang-rt-14-dev llvm
  desktop-file-utils appstream librsvg2-bin groff-base systemd dpkg-dev lintian
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n at-spi2-core python3-pyatspi dbus
  abiword
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
