#!/usr/bin/env bash
# Builds Zelm Browser and runs its tests, stage by stage:
#   lint      format and bug-pattern checks of the changed lines (scripts/lint.sh)
#   unit      the core's unit tests (release build), one ctest entry per test
#   qt        the Qt front end on an offscreen display (release build)
#   e2e       the real programs under Xvfb against a local site (release build)
#   sanitize  the unit tests, then every fuzz target, under AddressSanitizer
#             and UndefinedBehaviorSanitizer
# Without arguments every stage runs, in that order; name stages to run only
# those (scripts/test.sh unit e2e).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_includes.py  # the layers, before anything is built
scripts/install-deps.sh

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(lint unit qt e2e sanitize)
for stage in "${stages[@]}"; do
  case "$stage" in
    lint|unit|qt|e2e|sanitize) ;;
    *) echo "unknown stage '$stage' (lint, unit, qt, e2e, sanitize)" >&2; exit 2 ;;
  esac
done

jobs=$(nproc)
# QtWebEngine refuses to run as root with its sandbox on.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QPA_PLATFORM=offscreen

release_built=false
build_release() {
  $release_built && return
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j "$jobs"
  # A test outside the stages would never run: refuse to go on without it.
  if ! ctest --test-dir build/release -N -LE '^(unit|qt|e2e)$' | grep -q '^Total Tests: 0$'; then
    echo "tests without a stage label (unit, qt, e2e):" >&2
    ctest --test-dir build/release -N -LE '^(unit|qt|e2e)$' >&2
    exit 1
  fi
  release_built=true
}

for stage in "${stages[@]}"; do
  echo "=== stage: $stage"
  case "$stage" in
    lint)
      scripts/lint.sh
      ;;
    unit|qt|e2e)
      build_release
      ctest --test-dir build/release --output-on-failure -j "$jobs" -L "^$stage\$"
      ;;
    sanitize)
      cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DZELM_WITH_QT=OFF -DZELM_WITH_BENCH=OFF -DZELM_SANITIZE=ON -DZELM_FUZZ=ON >/dev/null
      cmake --build build/sanitize -j "$jobs"
      # The unit tests first and alone: fuzz targets beside them would slow
      # them down for nothing. The fuzz targets run for a fixed time each,
      # so they may share the cores.
      ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE '^fuzz$'
      ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L '^fuzz$'
      ;;
  esac
done
