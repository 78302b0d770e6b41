#!/usr/bin/env bash
# Takes a screenshot of the client's main window from the real program under
# Xvfb, for the README. Usage: scripts/screenshot.sh [build-dir] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
output="${2:-docs/main-window.png}"

if [ -z "${VORN_SCREENSHOT_INNER:-}" ]; then
  exec env VORN_SCREENSHOT_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$output"
fi

workdir="$(mktemp -d)"
trap 'kill "$client" 2>/dev/null || true; wait "$client" 2>/dev/null || true; rm -rf "$workdir"' EXIT
client_binary="$(realpath "$build/src/vorn-anticheat")"
(cd "$workdir" && exec "$client_binary") &
client=$!

window=""
for _ in $(seq 1 50); do
  window="$(xwininfo -root -tree | awk '/"VORN Anti-Cheat"/ {print $1; exit}')"
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 1   # let it paint
import -window "$window" "$output"
echo "wrote $output"
