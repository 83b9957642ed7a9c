#!/usr/bin/env bash
# Builds Zelm Browser if needed and starts it. Arguments are handed to the
# browser (for example --private).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target ZelmBrowser
# Chromium refuses to run as root with its sandbox on; a normal user keeps it.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec build/release/src/qt/ZelmBrowser "$@"
