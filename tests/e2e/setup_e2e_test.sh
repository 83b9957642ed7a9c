#!/usr/bin/env bash
# Runs the built installer as a user would, in a temporary home: install
# with the README's command, refuse to overwrite a running browser,
# uninstall keeping the user's data and files, uninstall through the
# installed Uninstall answered on a virtual display, refuse to write through
# planted links or to remove through a linked install folder, and refuse to
# run without a home.
#
#   setup_e2e_test.sh <installer> <browser it carries> <licence it carries> <install script> <build folder>
set -uo pipefail

setup=$1 payload=$2 licence=$3 install_script=$4 build=$5
work=$(mktemp -d)
busy_pid= xvfb_pid=
cleanup() {
  [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null && wait "$busy_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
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

# The README's install command builds the installer (here: finds it built)
# and runs it; silent, it carries everything out, byte for byte.
check "install script exits 0" exits_with 0 env ZELM_BUILD_DIR="$build" "$install_script" --silent
check "browser installed byte for byte" cmp -s "$payload" "$folder/ZelmBrowser"
check "browser is executable" test -x "$folder/ZelmBrowser"
check "licence installed" cmp -s "$licence" "$folder/LICENSE.txt"
check "uninstaller is the setup program" cmp -s "$setup" "$folder/Uninstall"
check "uninstaller is executable" test -x "$folder/Uninstall"
check "menu entry starts the browser with the URLs" has_line "$entry" "Exec=$folder/ZelmBrowser %U"
check "menu entry declares the web types" \
  has_line "$entry" "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;"
check "menu entry works in the install folder" has_line "$entry" "Path=$folder"
check "menu entry has a Portuguese comment" \
  has_line "$entry" "Comment[pt_BR]=Zelm Browser $(printf '\342\200\224') navegador leve para Linux"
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

# Uninstall removes the installation, itself included, and keeps the user's
# data and a desktop file of the user's own that has the shortcut's name
# (code 4: a file was kept).
check "install again exits 0" exits_with 0 "$setup" --silent
mkdir -p "$folder/zelm_userdata" "$HOME/Desktop"
echo "{}" >"$folder/zelm_userdata/session.json"
own_shortcut=$(printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/true')
printf '%s\n' "$own_shortcut" >"$HOME/Desktop/zelm-browser.desktop"
check "silent uninstall keeping the user's file exits 4" exits_with 4 "$folder/Uninstall" --uninstall --silent
for gone in "$folder/ZelmBrowser" "$folder/LICENSE.txt" "$folder/Uninstall" "$entry" "$registration"; do
  check "uninstall removed ${gone#"$HOME"/}" test ! -e "$gone"
done
check "the user's own desktop file kept" test "$(cat "$HOME/Desktop/zelm-browser.desktop")" = "$own_shortcut"
check "user data kept" test -f "$folder/zelm_userdata/session.json"
check "the install folder holds only the data" test "$(ls -A "$folder")" = zelm_userdata

# The installed Uninstall run without arguments, as from a file manager or a
# terminal, in a home of its own: it asks, and answered yes (Enter on each
# box) it leaves no file and no folder of the browser, its own included.
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 600); do
    [ -s "$work/display" ] && DISPLAY=:$(tr -d '\n' <"$work/display") xdotool getdisplaygeometry >/dev/null 2>&1 &&
      break
    sleep 0.1
  done
  DISPLAY=:$(tr -d '\n' <"$work/display")
  export DISPLAY
  xdotool getdisplaygeometry >/dev/null 2>&1
}
# Presses Enter on the first box of the uninstaller that is not window $1;
# prints its window.
answer_next_box() {
  local box=
  for _ in $(seq 900); do
    box=$(xdotool search --onlyvisible --name '^Zelm Browser Setup$' 2>/dev/null | grep -vx "$1" | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { echo "  no box of the uninstaller appeared" >&2; return 1; }
  [ -n "${ZELM_E2E_SHOTS:-}" ] && mkdir -p "$ZELM_E2E_SHOTS" && import -window root "$ZELM_E2E_SHOTS/uninstall-$box.png"
  # A key sent while the box is still being mapped is lost: pressed again
  # until the box is gone.
  for _ in $(seq 30); do
    xdotool windowfocus --sync "$box" key Return 2>/dev/null
    for _ in $(seq 30); do
      xdotool search --onlyvisible --name '^Zelm Browser Setup$' 2>/dev/null | grep -qx "$box" ||
        { echo "$box"; return 0; }
      sleep 0.1
    done
  done
  echo "  the box of the uninstaller took no Enter" >&2
  return 1
}
uninstall_answered_yes() {
  env -u QT_QPA_PLATFORM "$folder/Uninstall" </dev/null >"$work/uninstall.log" 2>&1 &
  local pid=$! question answered=0
  question=$(answer_next_box none) && answer_next_box "$question" >/dev/null && answered=1
  for _ in $(seq 900); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid"
  local code=$?
  [ "$answered" -eq 1 ] && [ "$code" -eq 0 ] || { echo "  exit code $code"; cat "$work/uninstall.log"; return 1; }
}
export HOME=$work/home2
mkdir -p "$HOME/Desktop"
folder=$HOME/.local/share/ZelmBrowser
entry=$HOME/.local/share/applications/zelm-browser.desktop
registration=$HOME/.local/share/zelm-browser/uninstall-registration
check "install for the interactive uninstall exits 0" exits_with 0 "$setup" --silent
cp "$entry" "$HOME/Desktop/zelm-browser.desktop"
check "a virtual display for the uninstaller's boxes" start_display
check "Uninstall without arguments, answered yes, exits 0" uninstall_answered_yes
check "nothing of the browser is left" test "$(cd "$HOME" && find . -mindepth 1 | sort | tr '\n' ' ')" = \
  "./.local ./.local/share ./.local/share/applications ./Desktop "
kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
xvfb_pid=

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
