#!/bin/sh
# Installs what bench/memory_vs_browsers.py and bench/day_of_use.py measure,
# serve and draw, and nothing the test run needs: the peer browsers, the web
# applications and documents of the "apps" page set and the plotting
# library, all from Debian packages.
set -eu
PACKAGES="xdotool chromium firefox-esr falkon
  libjs-pdf gnuplot-doc valgrind libjs-codemirror libjs-chart.js python3-doc cppreference-doc-en-html
  python3-matplotlib"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# shellcheck disable=SC2086  # one word a package
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
