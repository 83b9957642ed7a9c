#!/usr/bin/env bash
# Runs the built installer as a user would, in a temporary home: install,
# reinstall through the installed uninstaller, refuse to overwrite a running
# browser, uninstall, refuse to write through planted links or to remove
# through a linked install folder, and refuse to run without a home.
#
#   setup_e2e_test.sh <installer> <browser it carries> <licence it carries>
set -uo pipefail

setup=$1 payload=$2 licence=$3
work=$(mktemp -d)
busy_pid=
cleanup() {
  [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null && wait "$busy_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
folder=$HOME/.local/share/ZelmBrowser
entry=$HOME/.local/share/applications/zelm-browser.desktop
registration=$HOME/.local/share/zelm-browser/uninstall-registration

passed=0 failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $what"
    failed=$((failed + 1))
  fi
}
exits_with() {
  local want=$1
  shift
  "$@" </dev/null >/dev/null 2>&1
  local got=$?
  [ "$got" -eq "$want" ] || { echo "  exit code $got, expected $want"; return 1; }
}
has_line() { grep -qxF -- "$2" "$1"; }

# A silent install carries everything out, byte for byte.
check "silent install exits 0" exits_with 0 "$setup" --silent
check "browser installed byte for byte" cmp -s "$payload" "$folder/ZelmBrowser"
check "browser is executable" test -x "$folder/ZelmBrowser"
check "licence installed" cmp -s "$licence" "$folder/LICENSE.txt"
check "uninstaller is the setup program" cmp -s "$setup" "$folder/Uninstall"
check "uninstaller is executable" test -x "$folder/Uninstall"
check "menu entry starts the browser with the URLs" has_line "$entry" "Exec=$folder/ZelmBrowser %U"
check "menu entry declares the web types" \
  has_line "$entry" "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;"
check "menu entry works in the install folder" has_line "$entry" "Path=$folder"
size_kib=$(( $(stat -c %s "$payload") / 1024 + 64 ))
check "registration holds the size" has_line "$registration" "EstimatedSize=$size_kib"
check "registration holds the uninstall command" \
  has_line "$registration" "UninstallString=\"$folder/Uninstall\" --uninstall"

# The installed browser runs from the install folder and keeps its data
# beside itself, whatever the working folder.
starts_and_keeps_data_beside_itself() {
  local pid
  (cd / && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 exec "$folder/ZelmBrowser") >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -f "$folder/zelm_userdata/session.json" ] && break
    sleep 0.2
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  test -f "$folder/zelm_userdata/session.json" && test ! -e /zelm_userdata
}
check "installed browser keeps its data in the install folder" starts_and_keeps_data_beside_itself
rm -rf "$folder/zelm_userdata"

# The uninstaller run without --uninstall installs again, without copying
# itself onto itself.
inode=$(stat -c %i "$folder/Uninstall")
rm "$folder/ZelmBrowser"
check "uninstaller without --uninstall exits 0" exits_with 0 "$folder/Uninstall" --silent
check "uninstaller reinstalled the browser" cmp -s "$payload" "$folder/ZelmBrowser"
check "uninstaller left itself alone" test "$(stat -c %i "$folder/Uninstall")" = "$inode"

# A running browser cannot be overwritten: code 2, nothing else touched.
cp /bin/sleep "$folder/ZelmBrowser"
"$folder/ZelmBrowser" 60 &
busy_pid=$!
for _ in $(seq 100); do
  [ "$(readlink "/proc/$busy_pid/exe" 2>/dev/null)" = "$folder/ZelmBrowser" ] && break
  sleep 0.05
done
echo "stale" >"$entry"
check "install over a running browser exits 2" exits_with 2 "$setup" --silent
check "running browser untouched" cmp -s /bin/sleep "$folder/ZelmBrowser"
check "later files untouched" has_line "$entry" "stale"
kill "$busy_pid" && wait "$busy_pid" 2>/dev/null
busy_pid=

# Uninstall removes the installation and keeps the user's data.
check "install again exits 0" exits_with 0 "$setup" --silent
mkdir -p "$folder/zelm_userdata" "$HOME/Desktop"
echo "{}" >"$folder/zelm_userdata/session.json"
cp "$entry" "$HOME/Desktop/zelm-browser.desktop"
check "silent uninstall exits 0" exits_with 0 "$folder/Uninstall" --uninstall --silent
for gone in "$folder/ZelmBrowser" "$folder/LICENSE.txt" "$entry" "$HOME/Desktop/zelm-browser.desktop" \
  "$registration"; do
  check "uninstall removed ${gone#"$HOME"/}" test ! -e "$gone"
done
check "uninstaller kept" test -x "$folder/Uninstall"
check "user data kept" test -f "$folder/zelm_userdata/session.json"

# A link planted where the installer writes stops it with code 3 before
# anything is written; the file the link points at keeps its bytes and mode.
victim=$work/victim
for place in "$folder/ZelmBrowser" "$folder/LICENSE.txt" "$folder/Uninstall" "$entry" "$registration"; do
  rm -rf "$HOME/.local/share"
  mkdir -p "$(dirname "$place")"
  printf 'the user file\n' >"$victim"
  chmod 600 "$victim"
  ln -s "$victim" "$place"
  check "link at ${place#"$HOME"/}: install exits 3" exits_with 3 "$setup" --silent
  check "link at ${place#"$HOME"/}: target bytes kept" test "$(cat "$victim")" = "the user file"
  check "link at ${place#"$HOME"/}: target mode kept" test "$(stat -c %a "$victim")" = 600
  check "link at ${place#"$HOME"/}: still a link" test -L "$place"
done

# The uninstaller never removes through a linked install folder: code 4.
rm -rf "$HOME/.local/share"
check "install before the linked-folder uninstall exits 0" exits_with 0 "$setup" --silent
mv "$folder" "$work/real-install"
ln -s "$work/real-install" "$folder"
check "uninstall through a linked folder exits 4" exits_with 4 "$work/real-install/Uninstall" --uninstall --silent
check "browser behind the link kept" cmp -s "$payload" "$work/real-install/ZelmBrowser"
check "licence behind the link kept" cmp -s "$licence" "$work/real-install/LICENSE.txt"
check "menu entry outside the link removed" test ! -e "$entry"

# Without a home there is nowhere to install.
check "no home exits 1" exits_with 1 env -u HOME "$setup" --silent

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
