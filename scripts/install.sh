#!/usr/bin/env bash
# Installs Zelm Browser for the current user: builds the installer ZelmSetup
# if needed and runs it. Arguments go to the installer (--silent: no
# questions, the browser is not started afterwards). ZELM_BUILD_DIR names
# the build folder (build/release by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZELM_BUILD_DIR:-build/release}
scripts/install-deps.sh
# An existing build folder is only built further, never set up again.
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target ZelmSetup
exec "$build/ZelmSetup" "$@"
