#!/usr/bin/env bash
# Installs the Debian packages Zelm Browser needs to build, test and run,
# and only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy pkg-config
  libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libgl-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  python3 openssl xdotool imagemagick libglib2.0-bin webext-ublock-origin-chromium xdg-utils
  poppler-utils qt6-translations-l10n curl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
