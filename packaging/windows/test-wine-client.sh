#!/usr/bin/env bash
# The shipped Windows client, black-box: starts vorn-anticheat.exe under Wine on
# its own Xvfb display and drives it like a player with xdotool, against the
# development service running natively on 127.0.0.1 with its test control on:
#   1st start: signs in with the demo account ("Lembrar login" ticked) and
#      checks the remembered sign-in written beside the .exe (INI, CR LF);
#   2nd start: signs in with what the client read back from that INI, validates
#      PUB_DEMO200, starts the match, waits for the first evidence run (it comes
#      90 to 180 s after the start box is answered: the real exe has no test
#      seam, so this waits), finishes and answers the boxes.
# Then checks the service's record (one upload, one validation), the archive's
# entries as the Windows code paths write them, the stand-in encoder's command
# lines, and that the session folder and the archive are gone. The .exe sits in
# a folder of its own and runs in another working directory, as from a shortcut,
# so that a file written beside the wrong one is seen.
#
#   packaging/windows/test-wine-client.sh --prepare FOLDER --devserver SERVICE
#   packaging/windows/test-wine-client.sh --exe EXE --stand-in STAND_IN --devserver SERVICE \
#       --ca-dir DIR --port PORT --artefacts DIR
#   packaging/windows/test-wine-client.sh --exe EXE --installed BUILD --devserver SERVICE \
#       --ca-dir DIR --port PORT --artefacts DIR
#
#   --prepare  before the .exe is built: the service makes its CA in FOLDER/tls (or keeps the one there)
#              and FOLDER/port gets a free port (or keeps its own); build the .exe for those, then run
#              the test with --ca-dir FOLDER/tls --port "$(cat FOLDER/port)"
#   EXE        vorn-anticheat.exe, configured with VORN_SERVICE_BASE_URL=https://127.0.0.1:PORT/
#              and VORN_SERVICE_CA_FILE=DIR/ca.pem
#   STAND_IN   ffmpeg_stand_in.exe (tests/probes/stand_in, built by the mingw preset), copied as ffmpeg.exe
#   BUILD      instead of a stand-in: the windows-release build whose installer (test-installer.sh make) is
#              installed silently first; the client then runs from the Start-menu shortcut's folder with the
#              real ffmpeg.exe installed beside it, its captures are checked as images and video, and after
#              the session the uninstaller must leave only the player's data
#   SERVICE    the native vorn-devserver
#   DIR        the service's CA (ca.pem and ca.key, as in a data folder's "tls"); the service signs a
#              fresh certificate with it
#   PORT       a free port on 127.0.0.1
#   artefacts  screenshots of each step go there (and of the screen on a failure); the main window at
#              its first start also to docs/windows-main-window.png
#
# Needs Wine, Xvfb, xdotool, x11-utils, ImageMagick, ffprobe, curl, jq, unzip and fonts-wine (scripts/install-deps.sh).
# Everything it starts and makes is removed on every exit path. Exits non-zero, saying why, at the
# first failure.
set -euo pipefail

readonly main_title="VORN Anti-Cheat"
readonly app_title="Vorn Anti Cheater - ferramenta de detecção de trapaças"
readonly client_width=497 client_height=521 # the main window below its menu bar (src/app/principal_ui.cpp)
readonly window_wait=90                     # s for a window to appear (the first start of a prefix is slow)
readonly answer_wait=30                     # s for a box or an answer of the service
readonly first_run_wait=240                 # s: the first evidence run starts 90 to 180 s after the start box
readonly stop_wait=20                       # s for a process to end when asked
readonly exe_name=vorn-anticheat.exe

say() { echo "test-wine-client: $*"; }
usage() {
  sed -n '/^#   packaging/,/^#   PORT/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

exe="" stand_in="" installed="" devserver="" ca_dir="" port="" artefacts="" prepare=""
while (($#)); do
  case $1 in
    --prepare) prepare=${2-} ;;
    --exe) exe=${2-} ;;
    --stand-in) stand_in=${2-} ;;
    --installed) installed=${2-} ;;
    --devserver) devserver=${2-} ;;
    --ca-dir) ca_dir=${2-} ;;
    --port) port=${2-} ;;
    --artefacts) artefacts=${2-} ;;
    *) usage ;;
  esac
  shift 2 || usage
done
if [[ -n $prepare && -n $devserver ]]; then
  # A first start of the service makes its CA; the port it picked (--port 0) is free once it has stopped.
  mkdir -p "$prepare"
  "$devserver" --port 0 --data "$prepare" >"$prepare/first-start.log" 2>&1 &
  pid=$!
  for ((i = 0; i < 100; i++)); do
    grep -q '^listening on ' "$prepare/first-start.log" && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  picked=$(sed -n 's|^listening on https://127.0.0.1:\([0-9]*\)/$|\1|p' "$prepare/first-start.log")
  [[ -n $picked && -f $prepare/tls/ca.pem ]] ||
    { cat "$prepare/first-start.log" >&2; echo "test-wine-client: FAILED: the service did not start" >&2; exit 1; }
  [[ -s $prepare/port ]] || echo "$picked" >"$prepare/port"
  say "CA $prepare/tls/ca.pem, port $(cat "$prepare/port")"
  exit 0
fi
[[ -n $exe && -n $stand_in$installed && -n $devserver && -n $ca_dir && -n $port && -n $artefacts ]] || usage
[[ $port =~ ^[0-9]+$ ]] || usage
started=$SECONDS
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

missing=()
for tool in wine wineserver Xvfb xdotool xwininfo xdpyinfo import identify ffprobe curl jq unzip; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
((${#missing[@]} == 0)) || { echo "test-wine-client: FAILED: missing tools: ${missing[*]} (scripts/install-deps.sh)" >&2; exit 1; }
[[ -f /usr/share/wine/fonts/tahoma.ttf ]] ||
  { echo "test-wine-client: FAILED: Wine's Tahoma is missing (package fonts-wine)" >&2; exit 1; }
for file in "$exe" ${stand_in:+"$stand_in"} "$devserver" "$ca_dir/ca.pem" "$ca_dir/ca.key"; do
  [[ -f $file ]] || { echo "test-wine-client: FAILED: $file does not exist" >&2; exit 1; }
done
# The address and the CA are fixed when the client is built: a mismatch would only show as a TLS error later.
grep -aqF "https://127.0.0.1:$port/" "$exe" ||
  { echo "test-wine-client: FAILED: $exe was not built for https://127.0.0.1:$port/" >&2; exit 1; }
grep -aqF "$(sed -n 2p "$ca_dir/ca.pem")" "$exe" ||
  { echo "test-wine-client: FAILED: $exe was not built to trust $ca_dir/ca.pem" >&2; exit 1; }
mkdir -p "$artefacts"
artefacts=$(realpath "$artefacts")

run=$(mktemp -d /tmp/vorn-wine-client.XXXXXX)
exe_dir="$run/Vorn Anti Cheater" # where an installation puts it: a blank in the path
play="$run/partida"               # the working directory, with ffmpeg.exe
service_data="$run/service"
mkdir -p "$service_data/tls"
if [[ -z $installed ]]; then
  mkdir -p "$exe_dir" "$play"
  cp "$exe" "$exe_dir/$exe_name"
  cp "$stand_in" "$play/ffmpeg.exe"
fi
cp "$ca_dir/ca.pem" "$ca_dir/ca.key" "$service_data/tls/"
base="https://127.0.0.1:$port"

xvfb_pid="" service_pid="" client_pid="" wine_ready=false
stop_process() {
  kill -TERM "$1" 2>/dev/null || return 0
  for ((i = 0; i < stop_wait * 10; i++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  set +e
  if $wine_ready; then
    timeout "$stop_wait" wineserver -k 2>/dev/null
    wine_prefix_cleanup
  fi
  [[ -n $client_pid ]] && stop_process "$client_pid"
  [[ -n $service_pid ]] && stop_process "$service_pid"
  [[ -n $xvfb_pid ]] && stop_process "$xvfb_pid"
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "test-wine-client: FAILED: $*" >&2
  if [[ -n ${DISPLAY-} ]]; then
    import -window root "$artefacts/failure-screen.png" 2>/dev/null &&
      echo "test-wine-client: the screen at the failure: $artefacts/failure-screen.png" >&2
    echo "test-wine-client: windows on the display:" >&2
    xwininfo -root -tree 2>/dev/null | grep -E '^ +0x[0-9a-f]+ "' | grep -v '(has no name)' >&2
  fi
  for log in "$run"/client-*.log "$run/service.log"; do
    [[ -s $log ]] && { echo "---- ${log##*/} (last lines)" >&2; tail -n 30 "$log" >&2; }
  done
  echo "---- files:" >&2
  find "$exe_dir" "$play" -printf '%y %p %s\n' 2>/dev/null | sort -u >&2
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_until() {
  local limit=$1
  shift
  for ((i = 0; i < limit * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# ---- display, service, Wine
say "starting Xvfb"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run/display" 2>"$run/xvfb.log" &
xvfb_pid=$!
wait_until 10 test -s "$run/display" || fail "Xvfb did not start: $(cat "$run/xvfb.log")"
DISPLAY=":$(head -n 1 "$run/display")"
export DISPLAY

say "starting the development service on $base/"
# The service runs on Linux; --games-drive names each game's configuration folder as Windows sees it under
# Wine (drive Z: is /), as a service for Windows players would: the shell's copy (SHFileOperationW) takes no other.
"$devserver" --port "$port" --data "$service_data" --test-control --games-drive Z >"$run/service.log" 2>&1 &
service_pid=$!
wait_until 10 grep -q '^listening on ' "$run/service.log" || fail "the development service did not start"
service() { curl -sS --fail --max-time "$answer_wait" --cacert "$service_data/tls/ca.pem" "$@"; }
control() { service "$base/_control/$1"; }

say "making a Wine prefix (x11 driver on $DISPLAY)"
# shellcheck source=scripts/wine-prefix.sh
VORN_WINE_GRAPHICS=x11 source "$repo/scripts/wine-prefix.sh"
wine_ready=true
# Qt asks for "MS Shell Dlg 2", the client for Segoe UI and Arial; without these Wine falls back to a serif font.
replacements='HKCU\Software\Wine\Fonts\Replacements'
for pair in "MS Shell Dlg=Tahoma" "MS Shell Dlg 2=Tahoma" "Arial=Liberation Sans" "Segoe UI=Noto Sans"; do
  wine reg add "$replacements" /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1 ||
    fail "could not set the font replacement $pair"
done
installer_step() { bash "$repo/packaging/windows/test-installer.sh" "$1" "$installed"; }
if [[ -n $installed ]]; then
  # Where the shortcut starts it: the client, the real ffmpeg.exe and what the player's sessions leave, together.
  say "installing the client silently"
  exe_dir=$(installer_step install | tail -n 1) || fail "the installation failed"
  play=$exe_dir
  installed_files=$(cd "$exe_dir" && find . -mindepth 1 -printf '%P\n')
fi

# ---- driving the client
start_client() {
  (cd "$play" && exec wine "$exe_dir/$exe_name") >"$run/client-$1.log" 2>&1 &
  client_pid=$!
}
# Visible windows titled exactly $1 (a regular expression), newest last.
windows_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
main_window() {
  local id
  for id in $(windows_titled "$main_title"); do
    [[ $(xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p') == "$client_width" ]] && echo "$id"
  done | tail -n 1
}
has_main_window() { [[ -n $(main_window) ]]; }
wait_for_main() {
  wait_until "$window_wait" has_main_window ||
    fail "no main window \"$main_title\" within $window_wait s"
  main=$(main_window)
  local height
  height=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p')
  menu=$((height - client_height)) # the menu bar's height depends on the font
  ((menu > 10 && menu < 60)) || fail "the main window is $height pixels high: no menu bar above the $client_height of the controls?"
}
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# A message box: a window with that title other than the main window, answered with Return (its default button).
answer_box() {
  local title=$1 what=$2 box=""
  for ((i = 0; i < answer_wait * 10; i++)); do
    box=$(windows_titled "$title" | grep -vx "$main" | tail -n 1 || true)
    [[ -n $box ]] && break
    sleep 0.1
  done
  [[ -n $box ]] || fail "no box \"$title\" ($what) within $answer_wait s"
  shot "$box" "box-$what.png"
  xdotool windowfocus --sync "$box" key Return
  wait_until "$answer_wait" window_gone "$box" ||
    fail "the box \"$title\" ($what) stayed open after Return"
}
# Clicks at the given point of the controls (below the menu bar).
click() {
  xdotool windowfocus --sync "$main" mousemove --window "$main" "$1" $(($2 + menu)) click 1
  sleep 0.3
}
type_into() {
  click "$1" "$2"
  xdotool key ctrl+a type --delay 20 "$3"
}
shot() { import -window "$1" "$artefacts/$2" || fail "could not take the screenshot $2"; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }
close_client() {
  xdotool windowfocus --sync "$main" key alt+F4
  wait_until "$stop_wait" process_gone "$client_pid" || fail "the client did not end after Alt+F4"
  wait "$client_pid" 2>/dev/null || true
  client_pid=""
}
# The client's requests to a path (not the ones this script sends).
requests_to() {
  control requests | jq -c --arg path "$1" '[.[] | select(.path == $path and (.userAgent | startswith("VornAntiCheater")))]'
}
form_value() { jq -r --arg name "$2" ".[$1].form[] | select(.name == \$name) | .value"; }

# Where the controls are, relative to the window below its menu bar (src/app/principal_ui.cpp).
readonly email_at=(199 39) password_at=(199 73) login_at=(394 56) key_at=(200 181)
readonly validate_at=(252 332) start_at=(252 395) finish_at=(252 435)

# ---- first start: sign in, remembered
say "first start: signing in with \"Lembrar login\" ticked"
start_client 1
wait_for_main
sleep 1 # the first paint
shot "$main" windows-main-window.png
cp "$artefacts/windows-main-window.png" "$repo/docs/windows-main-window.png"
type_into "${email_at[@]}" "demo@vorn.local"
type_into "${password_at[@]}" "demo1234"
click "${login_at[@]}"
answer_box "$main_title" signed-in
[[ $(requests_to /_data/login.php | form_value 0 email) == "demo@vorn.local" ]] ||
  fail "the service got no sign-in for demo@vorn.local"

ini="$exe_dir/vorn-anticheat.ini"
[[ -f $ini ]] || fail "no remembered sign-in beside the .exe ($ini)"
if [[ -z $installed ]]; then
  for elsewhere in "$play/vorn-anticheat.ini" "$play/vorn-anticheat.INI"; do
    [[ ! -e $elsewhere ]] || fail "the remembered sign-in was written into the working directory too: $elsewhere"
  done
fi
# The profile functions write "[listar]" and one key=value per line, every line ending in CR LF.
grep -qv $'\r$' "$ini" && fail "a line of $ini does not end in CR LF: $(od -c "$ini" | head -n 5)"
tr -d '\r' <"$ini" | awk -F= '
  NR == 1 { ok = ($0 == "[listar]") }
  NR > 1 { seen[$1] = $2 }
  END {
    exit !(ok && seen["dados"] == "1" && seen["checkbox"] == "1" &&
           seen["usuario"] ~ /^[0-9A-F]+$/ && seen["senha"] ~ /^[0-9A-F]+$/)
  }' || fail "the remembered sign-in is not as expected: $(cat -A "$ini")"
say "remembered sign-in beside the .exe: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
close_client

# ---- second start: the INI read back, then a whole match
say "second start: signing in with what the client read back"
start_client 2
wait_for_main
sleep 1
shot "$main" second-start.png
click "${login_at[@]}" # nothing typed: the edit boxes hold what the INI gave
answer_box "$main_title" signed-in-again
logins=$(requests_to /_data/login.php)
[[ $(jq length <<<"$logins") == 2 ]] || fail "expected two sign-ins, the service got $(jq length <<<"$logins")"
[[ $(form_value 1 email <<<"$logins") == "demo@vorn.local" && $(form_value 1 senha <<<"$logins") == "demo1234" ]] ||
  fail "the second start did not restore the remembered sign-in"

say "validating PUB_DEMO200 and starting the match"
click "${key_at[@]}"
xdotool type --delay 20 "PUB_DEMO200"
click "${validate_at[@]}"
key_checked() { [[ $(requests_to /_data/checkPartida.php | jq '[.[] | select(.status == 200)] | length') == 1 ]]; }
wait_until "$answer_wait" key_checked || fail "the service answered no key check for PUB_DEMO200"
sleep 1 # the answer reaches the window
click "${start_at[@]}"
answer_box "$app_title" match-started
run_started=$SECONDS
shot "$main" match-running.png

say "waiting for the first evidence run (up to $first_run_wait s)"
session=""
evidence_written() {
  local folder
  for folder in "$play"/*/; do
    folder=${folder%/}
    [[ ${folder##*/} =~ ^[A-Za-z]{10}$ ]] || continue
    session=${folder##*/}
    compgen -G "$folder/jl_*.log" >/dev/null && compgen -G "$folder/pr_*.log" >/dev/null &&
      compgen -G "$folder/ev_*.json" >/dev/null && compgen -G "$folder/scr_*.jpg" >/dev/null && compgen -G "$folder/vd_*.mp4" >/dev/null &&
      [[ -n $installed || ( -f $play/ffmpeg-calls.log && $(wc -l <"$play/ffmpeg-calls.log") -ge 2 ) ]] && return 0
  done
  return 1
}
for ((t = 0; t < first_run_wait; t++)); do
  evidence_written && break
  sleep 1
done
evidence_written || fail "no complete evidence run within $first_run_wait s of the start"
say "evidence run in session folder $session after $((SECONDS - run_started)) s"
# Match start makes it hidden (SetFileAttributesW, 18); attrib prints the flags before the path.
attributes=$(cd "$play" && wine cmd /c attrib "$session" 2>/dev/null | tr -d '\r')
[[ ${attributes%%Z:*} == *H* ]] || fail "the session folder is not hidden: $attributes"

say "finishing the match"
click "${finish_at[@]}"
answer_box "$main_title" match-finished
answer_box "Confirm" data-sent
saved_log=$(cd "$play/logs" && ls)
notepad_open() { [[ -n $(windows_titled "$saved_log - Notepad") ]]; }
wait_until "$answer_wait" notepad_open || fail "Notepad did not open the saved log $saved_log (ShellExecuteW)"
notepad=$(windows_titled "$saved_log - Notepad" | tail -n 1)
sleep 1 # its first paint
shot "$notepad" notepad.png

# ---- the service's record
uploads=$(control uploads)
validations=$(control validations)
[[ $(jq length <<<"$uploads") == 1 ]] || fail "expected one upload, the service has: $uploads"
[[ $(jq length <<<"$validations") == 1 ]] || fail "expected one validation, the service has: $validations"
[[ $(jq -r '.[0].accepted' <<<"$validations") == true ]] || fail "the validation was not accepted: $validations"
user=$(jq -r '.[0].user' <<<"$uploads")
stored=$(jq -r '.[0].storedName' <<<"$uploads")
control "uploads/$user/$stored" >"$run/upload.zip" || fail "could not fetch the upload $user/$stored"

say "checking the archive"
entries=$(unzip -Z1 "$run/upload.zip") || fail "the upload is not a zip archive"
expected_fixed=$'Log.log\nautoexec.cfg\nb.CFG\nconfig.cfg\nvideo.cfg'
[[ $(grep -vE '^(jl|pr)_[A-Za-z]{10}\.log$|^ev_[A-Za-z]{10}\.json$|^scr_[0-9]{8}_[0-9]{6}\.jpg$|^vd_[0-9]{8}_[0-9]{6}[A-Za-z]{3}\.mp4$' <<<"$entries" | LC_ALL=C sort) == "$expected_fixed" ]] ||
  fail "the archive's files other than the evidence are not the .cfg files and Log.log: $entries"
for pattern in '^jl_' '^pr_' '^ev_' '^scr_' '^vd_'; do
  [[ $(grep -cE "$pattern" <<<"$entries") == 1 ]] || fail "expected one ${pattern#^}* in the archive: $entries"
done
unzip -q "$run/upload.zip" -d "$run/archive"
archived() { echo "$run/archive/$(grep -E "$1" <<<"$entries")"; }
for text in "$(archived '^jl_')" "$(archived '^pr_')" "$run/archive/Log.log"; do
  [[ -s $text && $(tail -c 2 "$text" | od -An -tx1 | tr -d ' ') == 0d0a ]] || fail "${text##*/} does not end in CR LF"
done
grep -qv $'\r$' "$(archived '^jl_')" "$(archived '^pr_')" && fail "a window or process list line does not end in CR LF"
# Windows-1252, as the ANSI code page writes it: "Título" is 54 ED 74 75 6C 6F.
grep -qaxF $'Processo: vorn-anticheat.exe | T\xedtulo: VORN Anti-Cheat\r' "$(archived '^jl_')" ||
  fail "the window list does not name the main window with its .exe (EnumWindows + Toolhelp): $(cat -A "$(archived '^jl_')")"
[[ $(head -n 1 "$(archived '^jl_')") == $'Lista de janelas abertas\r' ]] || fail "the window list lacks its header line"
# Wine lists its own processes only; the stand-in encoder lives for milliseconds and may be missed.
for process in vorn-anticheat.exe explorer.exe; do
  grep -qaxiF "$process"$'\r' "$(archived '^pr_')" ||
    fail "the process list lacks $process (Win32 process enumeration): $(cat -A "$(archived '^pr_')")"
done
# The extended evidence: the main window with its owner's full path, and the client among the processes.
extended=$(archived '^ev_')
jq -e '.formato == "vorn-evidencia" and .versao == 2 and .plataforma == "windows"' "$extended" >/dev/null ||
  fail "the extended evidence lacks its format header: $(head -c 300 "$extended")"
jq -e '[.janelas[] | select(.titulo == "VORN Anti-Cheat" and (.imagem // "" | endswith("\\vorn-anticheat.exe")))] | length >= 1' \
  "$extended" >/dev/null || fail "the extended evidence does not show the main window with its .exe path: $(jq -c '.janelas' "$extended")"
jq -e '[.processos[] | select(.nome == "vorn-anticheat.exe" and .imagem != null and .pidPai != null)] | length == 1' \
  "$extended" >/dev/null || fail "the extended evidence lacks the client's process: $(jq -c '.processos' "$extended")"
jq -e '[.imagens[] | select(.situacao == "calculado" and (.caminho | endswith("\\vorn-anticheat.exe")))] | length == 1' \
  "$extended" >/dev/null || fail "the client's image was not hashed: $(jq -c '.imagens' "$extended")"
[[ $(head -c 3 "$(archived '^scr_')" | od -An -tx1 | tr -d ' ') == ffd8ff ]] || fail "the screenshot is not a JPEG"
[[ $(head -c 8 "$(archived '^vd_')" | tail -c 4) == ftyp ]] || fail "the clip is not an MP4"
if [[ -n $installed ]]; then
  # The installed ffmpeg.exe captured the display itself (gdigrab through Wine on Xvfb).
  size=$(identify -format '%wx%h' "$(archived '^scr_')") || fail "the screenshot does not decode"
  [[ $size == "$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')" ]] ||
    fail "the screenshot is $size, not the display's size"
  cp "$(archived '^scr_')" "$artefacts/installed-client-screenshot.jpg"
  clip=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,pix_fmt -of csv=p=0 "$(archived '^vd_')") ||
    fail "the clip does not decode"
  [[ $clip == h264,yuv420p ]] || fail "the clip is $clip, not H.264 in yuv420p"
fi
grep -qa '^\[Partida finalizada\] ' "$run/archive/Log.log" || fail "Log.log lacks the finish entry"
cmp -s "$run/archive/autoexec.cfg" "$repo/devserver/demo/games/counter-demo/autoexec.cfg" ||
  fail "autoexec.cfg in the archive differs from the game's"

if [[ -z $installed ]]; then
say "checking the encoder's command lines"
calls="$play/ffmpeg-calls.log"
[[ $(wc -l <"$calls") == 2 ]] || fail "expected two encoder starts (screenshot, clip): $(cat "$calls")"
shot_file=$(grep -E '^scr_' <<<"$entries")
clip_file=$(grep -E '^vd_' <<<"$entries")
expected_shot="\"ffmpeg.exe\" -f gdigrab -framerate 1 -i desktop -frames:v 1 -q:v 5 -y \"$session\\$shot_file\""
expected_clip="ffmpeg.exe -f gdigrab -framerate 30 -t 8 -i desktop -c:v libx264 -preset ultrafast -tune zerolatency"
expected_clip+=" -crf 28 -pix_fmt yuv420p -movflags +faststart -threads 1 -g 8 -vsync passthrough $session\\$clip_file"
[[ $(sed -n 1p "$calls") == "$expected_shot" ]] ||
  fail "the screenshot's command line is not the Windows one:"$'\n'"  got      [$(sed -n 1p "$calls")]"$'\n'"  expected [$expected_shot]"
[[ $(sed -n 2p "$calls") == "$expected_clip" ]] ||
  fail "the clip's command line is not the Windows one:"$'\n'"  got      [$(sed -n 2p "$calls")]"$'\n'"  expected [$expected_clip]"
fi

say "checking what is left on disk"
left=$(cd "$play" && find . -mindepth 1 -not -path './logs/*' -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
if [[ -n $installed ]]; then
  expected_left=$(printf '%s\n' "$installed_files" logs vorn-anticheat.ini | LC_ALL=C sort | tr '\n' ' ')
  [[ $left == "$expected_left" ]] || fail "the installation folder should hold what was installed, the INI and logs/: $left"
elif [[ $left != "ffmpeg-calls.log ffmpeg.exe logs " ]]; then
  fail "the working directory should hold only ffmpeg.exe, the encoder's record and logs/: $left"
fi
compgen -G "$play/logs/LOG-[0-9][0-9]-[0-9][0-9]-[0-9][0-9]_[A-Za-z][A-Za-z][A-Za-z].log" >/dev/null ||
  fail "no saved log copy in logs/: $(ls "$play/logs")"
if [[ -z $installed ]]; then
  left=$(cd "$exe_dir" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
  [[ $left == "$exe_name vorn-anticheat.ini " ]] || fail "beside the .exe there should be only the INI: $left"
fi

xdotool windowfocus --sync "$notepad" key alt+F4
wait_until "$stop_wait" window_gone "$notepad" || fail "Notepad did not close after Alt+F4"
shot "$main" finished.png
close_client
if [[ -n $installed ]]; then
  say "uninstalling: the player's log copy and remembered sign-in must stay"
  installer_step uninstall || fail "the uninstallation failed"
  [[ $(cd "$exe_dir" && find . -mindepth 1 -not -path './logs/*' -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ') == "logs vorn-anticheat.ini " ]] ||
    fail "after the uninstallation: $(cd "$exe_dir" && find . -mindepth 1 | tr '\n' ' ')"
fi
say "passed in $((SECONDS - started)) s"
