#!/usr/bin/env bash
# Builds Zelm Browser and its installer if needed and starts the browser.
# Arguments are handed to the browser (for example --private). Without a
# display it runs the benchmark scenario unattended instead and prints its
# memory report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target ZelmBrowser ZelmSetup zelm-adblock
# Chromium refuses to run as root with its sandbox on; a normal user keeps it.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
browser=build/release/src/qt/browser/ZelmBrowser
# Without a display (a server, a container) there is no window to open: the
# browser then runs its benchmark scenario on a virtual display against a
# local copy of the benchmark pages and the memory report is printed.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec python3 scripts/run_headless.py "$browser"
fi
exec "$browser" "$@"
