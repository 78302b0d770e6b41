#!/usr/bin/env bash
# Screenshots of the client's windows for the README, taken from the real
# program under Xvfb against the development service, driven with xdotool.
# Usage: scripts/screenshots.sh   (writes docs/*.png)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

if [ -z "${VORN_SCREENSHOTS_INNER:-}" ]; then
  exec env VORN_SCREENSHOTS_INNER=1 xvfb-run -a -s "-screen 0 1400x1200x24" "$0" "$@"
fi

# shellcheck source=devservice.sh
source scripts/devservice.sh
start_devservice >/dev/null
build_client >/dev/null

workdir="$(mktemp -d)"
client=""
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null && wait "$client" 2>/dev/null
  rm -rf "$workdir"
  kill "$devservice_pid" 2>/dev/null || true
  wait "$devservice_pid" 2>/dev/null || true
}
trap cleanup EXIT
# A first start: no remembered sign-in beside the executable.
rm -f "$devservice_build/src/vorn-anticheat.ini" "$devservice_build/src/vorn-anticheat.INI"
(cd "$workdir" && exec "$root/$devservice_build/src/vorn-anticheat") &
client=$!

# The newest window with exactly this title.
window_named() { xdotool search --name "^$1\$" 2>/dev/null | tail -n 1; }
wait_for_window() {
  for _ in $(seq 1 100); do
    local id; id="$(window_named "$1")"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window \"$1\" appeared" >&2
  return 1
}
# A message box over the main window: the other window with its title, answered with Return.
answer_box() {
  local title="$1" main="$2" box=""
  for _ in $(seq 1 100); do
    box="$(xdotool search --name "^$title\$" 2>/dev/null | grep -v "^$main\$" | tail -n 1 || true)"
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { echo "no box \"$title\" appeared" >&2; return 1; }
  xdotool windowfocus --sync "$box" key Return
  sleep 0.5
}
click() { xdotool windowfocus --sync "$1" mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
shot() { sleep 0.8; import -window "$1" "docs/$2"; echo "wrote docs/$2"; }

main="$(wait_for_window "VORN Anti-Cheat")"
xdotool windowmove "$main" 20 20
shot "$main" main-window.png

# Sign in with the demo account (the menu bar is 22 pixels high).
click "$main" 199 61 && xdotool key ctrl+a type --delay 20 "demo@vorn.local"
click "$main" 199 95 && xdotool key ctrl+a type --delay 20 "demo1234"
click "$main" 394 78
answer_box "VORN Anti-Cheat" "$main"
shot "$main" signed-in.png

# Validate a private key and start the match.
click "$main" 200 200 && xdotool type --delay 20 "PV_DEMO200"
click "$main" 252 354
sleep 1.5
click "$main" 252 417
answer_box "Vorn Anti Cheater - ferramenta de detecção de trapaças" "$main"
shot "$main" match-running.png

# The log viewer and the manual, from the "Programa" menu.
click "$main" 90 11 && click "$main" 110 37
terminal="$(wait_for_window "Terminal")"
xdotool windowmove "$terminal" 20 620
shot "$terminal" terminal.png
click "$main" 90 11 && click "$main" 110 103
manual="$(wait_for_window "Documentação")"
sleep 2
shot "$manual" manual.png
