#!/usr/bin/env bash
# Makes the Windows installer and proves it under Wine: a silent install for
# the current user, the files and the Start-menu shortcut it leaves, the client
# started the way the shortcut starts it until its main window shows, and a
# silent uninstall that leaves the player's data and nothing else.
#
# Usage:
#   test-installer.sh [BUILD]      the whole round (default BUILD: build/windows-release);
#                                  starts its own Xvfb and throw-away Wine prefix
#   test-installer.sh make [BUILD]       builds the client and the installer; prints the installer
#   test-installer.sh install [BUILD]    installs into the current WINEPREFIX and checks it;
#                                        prints the installation folder (Unix path) on its last line
#   test-installer.sh start [BUILD]      starts the installed client from its shortcut (needs DISPLAY,
#                                        Wine's x11 driver), waits for its main window, ends it
#   test-installer.sh uninstall [BUILD]  uninstalls silently; every file that is not the
#                                        installer's must still be there, none of the installer's
# The installer and every executable in it are signed (packaging/windows/sign-file.sh) with
# the certificate VORN_SIGN_PKCS12 names or, without one, with a throw-away one made for the
# run (its CA in BUILD/assinatura-de-teste); every signature is verified, the uninstaller's
# as the installer wrote it on disk. The round first installs an older build (BUILD-anterior,
# the same sources claiming a lower version and shipping files this one does not), then this
# one over it: the older version's files must be gone, those this one no longer ships too, and
# every file of the player's byte for byte as it was. It proves that the older one is refused
# over it, that neither installs while the client runs, and that an update whose installed
# uninstaller fails stops with nothing changed.
# The steps after "make" work in the caller's prefix (source scripts/wine-prefix.sh), so
# other checks, such as a whole match with the installed client, can run between them:
# install, start (before anything else has run the client: it proves the working folder
# by the logs\ folder the client makes), the other checks, uninstall.
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$top/packaging/windows

step=all
case ${1:-} in make | install | start | uninstall | round) step=$1; shift ;; esac
build=$(realpath -m "${1:-$top/build/windows-release}")

say() { printf 'test-installer: %s\n' "$*" >&2; }
fail() { say "FALHA: $*"; exit 1; }

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VornAntiCheater'
shortcut_name='Vorn Anti Cheater.lnk'
uninstaller=Desinstalar.exe

version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt"; }
setup_exe() { echo "$build/VornAntiCheat-$(version)-setup.exe"; }
# What CPack put into the installer, as it lies in CPack's staging folder.
staging() { echo "$build/_CPack_Packages/win64/NSIS/VornAntiCheat-$(version)-setup"; }
# A folder of the Windows environment (LOCALAPPDATA, APPDATA) as a Unix path.
win_env() { wine cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { winepath -u "$1" | tr -d '\r' | sed 's:/$::'; }
install_dir_win() { echo "$(win_env LOCALAPPDATA)\\Programs\\Vorn Anti Cheater"; }
shortcut() { echo "$(unix_path "$(win_env APPDATA)")/Microsoft/Windows/Start Menu/Programs/$shortcut_name"; }
# Windows compares paths without case; Wine's own answers vary in it.
same_path() { [ "${1,,}" = "${2,,}" ]; }

# The signing certificate: the caller's, or a throw-away one made for this run.
signing_setup() {
  [ -z "${VORN_SIGN_PKCS12:-}" ] || return 0
  local dir=$build/assinatura-de-teste
  rm -rf "$dir"
  bash "$here/make-test-certificate.sh" "$dir"
  export VORN_SIGN_PKCS12=$dir/assinatura.p12 VORN_SIGN_PASSWORD_FILE=$dir/senha.txt
}
ca_file() { echo "${VORN_SIGN_CA_FILE:-$build/assinatura-de-teste/ca.pem}"; }
verify_signed() {
  local file
  for file in "$@"; do
    osslsigncode verify -CAfile "$(ca_file)" -in "$file" >/dev/null 2>&1 || fail "$file não tem uma assinatura válida"
  done
}

# Configures BUILD_DIR (with the extra cache settings given) and builds TARGET.
configure_and_build() {
  local dir=$1 target=$2 ffmpeg_dir
  shift 2
  VORN_WIN_DEPS=$(bash "$top/scripts/win-deps.sh")
  export VORN_WIN_DEPS
  ffmpeg_dir=$(bash "$top/scripts/build-ffmpeg-win.sh" | tail -1)
  (cd "$top" && cmake --preset windows-release -B "$dir" -DVORN_WINDOWS_FFMPEG_DIR="$ffmpeg_dir" \
    -DVORN_WINDOWS_SIGN=ON "$@" >/dev/null)
  cmake --build "$dir" -j2 --target "$target" >/dev/null
}

make_installer() {
  local start=$SECONDS
  signing_setup
  configure_and_build "$build" vorn-installer-programs -DVORN_VERSION_OVERRIDE=
  # Made as a league makes its release: signed, with the relink kit, the unstripped client and the sums.
  VORN_SIGN_CA_FILE=$(ca_file) bash "$here/sign-release.sh" "$build" "$build/versao"
  [ -f "$(setup_exe)" ] || fail "cpack não fez $(setup_exe)"
  (cd "$build/versao" && sha256sum --quiet -c SHA256SUMS) || fail "as somas SHA-256 não conferem"
  [ "$(cd "$build/versao" && ls | sort | tr '\n' ' ')" = "SHA256SUMS VornAntiCheat-$(version)-depuracao.zip VornAntiCheat-$(version)-religar.zip VornAntiCheat-$(version)-setup.exe " ] ||
    fail "a versão não tem o que deve: $(ls "$build/versao" | tr '\n' ' ')"
  bash "$top/scripts/check-windows-exe.sh" "$(staging)/vorn-anticheat.exe" >&2
  verify_signed "$(setup_exe)" "$(staging)"/*.exe
  check_relink_kit "$build/versao/VornAntiCheat-$(version)-religar.zip"
  say "$(setup_exe): $(stat -c %s "$(setup_exe)") bytes, assinado, $((SECONDS - start)) s"
  local older_start=$SECONDS
  configure_and_build "$(older_build)" vorn-installer-programs -DVORN_VERSION_OVERRIDE="$(older_version)"
  # It ships what this version no longer does, as an older version would: a file beside the client and a
  # licence folder of its own. CPack runs the script as it stages the files, so its uninstaller lists them.
  local f
  for f in "${older_only[@]}"; do
    # shellcheck disable=SC2016 # CMake expands it
    printf 'file(WRITE "${CMAKE_INSTALL_PREFIX}/%s" "só da versão %s\\n")\n' "$f" "$(older_version)"
  done >"$(older_build)/arquivos-so-da-anterior.cmake"
  (cd "$(older_build)" && cpack -G NSIS -D CPACK_INSTALL_SCRIPTS="$(older_build)/arquivos-so-da-anterior.cmake" >/dev/null)
  [ -f "$(older_setup_exe)" ] || fail "cpack não fez $(older_setup_exe)"
  say "$(older_setup_exe): $((SECONDS - older_start)) s"
  setup_exe
}

# An older build of the same sources, which claims a lower version and ships these files besides.
older_only=(vorn-antigo.dll licencas/antiga/LICENSE.txt)
older_build() { echo "$build-anterior"; }
older_version() {
  local major minor patch
  IFS=. read -r major minor patch <<<"$(version)"
  if [ "$patch" -gt 0 ]; then echo "$major.$minor.$((patch - 1))"
  elif [ "$minor" -gt 0 ]; then echo "$major.$((minor - 1)).99"
  else echo "$((major - 1)).99.99"; fi
}
older_setup_exe() { echo "$(older_build)/VornAntiCheat-$(older_version)-setup.exe"; }
older_staging() { echo "$(older_build)/_CPack_Packages/win64/NSIS/VornAntiCheat-$(older_version)-setup"; }

# The kit the licence notice promises must give back the client: relinked
# against the same Qt, the same bytes but for the link's time, which the linker
# writes twice (the PE header's and the resource directory's time stamps).
check_relink_kit() {
  local kit=$1 dir exe=$build/src/vorn-anticheat.exe relinked differing same=false
  dir=$(mktemp -d)
  relinked=$dir/religar/src/vorn-anticheat.exe
  if (cd "$dir" && unzip -q "$kit" && QT_PREFIX=$VORN_WIN_DEPS sh religar/religar.sh); then
    differing=$( (cmp -l "$relinked" "$exe" || true) | wc -l)
    [ "$(stat -c %s "$relinked")" != "$(stat -c %s "$exe")" ] || [ "$differing" -gt 8 ] || same=true
  fi
  rm -rf "$dir"
  $same || fail "o kit $kit não refaz o vorn-anticheat.exe"
  say "$kit: $(stat -c %s "$kit") bytes, refaz o vorn-anticheat.exe"
}

# What an installer of this version or of the older one puts into the folder, of find's TYPE (f or d), as "./path".
installers() {
  local stage
  for stage in "$(staging)" "$(older_staging)"; do
    [ ! -d "$stage" ] || (cd "$stage" && find . -mindepth 1 -type "$1")
  done
  [ "$1" != f ] || echo "./$uninstaller"
}

# Every file under the installation folder that no installer put there, with its SHA-256: the player's.
players_files() {
  local dir=$1
  [ -d "$dir" ] || return 0
  (cd "$dir" && find . -type f | sort | grep -vxF -f <(installers f | sort) |
    while IFS= read -r f; do sha256sum "$f"; done) || true
}
# The folders that hold them, or that the player made.
players_folders() {
  local dir=$1
  [ -d "$dir" ] || return 0
  (cd "$dir" && find . -mindepth 1 -type d | sort | grep -vxF -f <(installers d | sort)) || true
}

install_client() {
  local setup dir_win dir stage manifest players folders f
  setup=$(setup_exe)
  [ -f "$setup" ] || fail "$setup não existe: rode '$0 make' antes"
  # NSIS writes RequestExecutionLevel user as asInvoker: Windows asks for no elevation.
  grep -aq 'level="asInvoker"' "$setup" || fail "o instalador pede direitos de administrador"
  dir_win=$(install_dir_win)
  dir=$(unix_path "$dir_win")
  # Over an earlier installation the player's files must come through untouched, and nothing else of it stay.
  players=$(players_files "$dir")
  folders=$(players_folders "$dir")
  wine "$setup" /S || fail "o instalador terminou com o código $?"

  [ -d "$dir" ] || fail "nada instalado em $dir_win"
  same_path "$(wine reg query "$uninstall_key" /v InstallLocation | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')" "$dir_win" ||
    fail "a chave de desinstalação não aponta para $dir_win"
  check_one_entry "$(version)"

  # Exactly the staged files, byte for byte, the uninstaller, and what the player had there.
  stage=$(staging)
  manifest=$( (cd "$stage" && find . -type f; echo "./$uninstaller"; sed 's/^[0-9a-f]*  //' <<<"$players" | grep . || true) | sort)
  [ "$(cd "$dir" && find . -type f | sort)" = "$manifest" ] ||
    fail "os arquivos instalados não são os do instalador: $(diff <(echo "$manifest") <(cd "$dir" && find . -type f | sort) | tr '\n' ' ')"
  [ "$(players_files "$dir")" = "$players" ] || fail "os arquivos do jogador mudaram na instalação"
  manifest=$( (cd "$stage" && find . -mindepth 1 -type d; grep . <<<"$folders" || true) | sort)
  [ "$(cd "$dir" && find . -mindepth 1 -type d | sort)" = "$manifest" ] ||
    fail "as pastas instaladas não são as do instalador: $(diff <(echo "$manifest") <(cd "$dir" && find . -mindepth 1 -type d | sort) | tr '\n' ' ')"
  for f in "${older_only[@]}"; do
    [ ! -e "$dir/$f" ] || fail "$f, da versão anterior, ficou"
  done
  # Signed, the uninstaller too as the installer wrote it.
  verify_signed "$dir"/*.exe
  (cd "$stage" && find . -type f -print0) | while IFS= read -r -d '' f; do
    cmp -s "$stage/$f" "$dir/$f" || fail "$f instalado difere do original"
  done
  for f in vorn-anticheat.exe ffmpeg.exe LEIA-ME.txt licencas/COMPONENTES.txt licencas/Qt/LGPL-3.0-only.txt \
    licencas/Qt/COMPILACAO.txt licencas/libzip/LICENSE.txt licencas/zlib/LICENSE.txt \
    licencas/ffmpeg/ffmpeg-COPYING.GPLv2.txt licencas/ffmpeg/x264-COPYING.txt licencas/ffmpeg/FONTES.txt; do
    [ -s "$dir/$f" ] || fail "falta $f"
  done

  check_shortcut "$dir_win"
  say "instalado em $dir_win"
  echo "$dir"
}

# The shortcut must start the installed client in the installation folder, where
# the client looks for ffmpeg.exe and writes logs\, its session folders and archives.
check_shortcut() {
  local dir_win=$1 lnk fields target workdir
  lnk=$(shortcut)
  [ -f "$lnk" ] || fail "falta o atalho $lnk"
  fields=$(perl "$here/read-shortcut.pl" "$lnk")
  target=$(sed -n 's/^target=//p' <<<"$fields")
  workdir=$(sed -n 's/^workdir=//p' <<<"$fields")
  same_path "$target" "$dir_win\\vorn-anticheat.exe" || fail "o atalho aponta para '$target'"
  same_path "$workdir" "$dir_win" || fail "o atalho inicia em '$workdir'"
}

# One entry in the list of installed programs, with VERSION.
check_one_entry() {
  local entries
  entries=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' |
    grep -cE '^[[:space:]]+DisplayName[[:space:]]+REG_SZ[[:space:]]+Vorn Anti Cheater$' || true)
  [ "$entries" = 1 ] || fail "$entries entradas na lista de programas instalados"
  [ "$(wine reg query "$uninstall_key" /v DisplayVersion | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')" = "$1" ] ||
    fail "a lista de programas instalados não diz a versão $1"
}

# Installs the older build, as a player who had it would.
install_older() {
  wine "$(older_setup_exe)" /S || fail "o instalador anterior terminou com o código $?"
  check_one_entry "$(older_version)"
  say "instalada a versão anterior, $(older_version)"
}

# Whatever is in the installation folder and the list of installed programs, to compare before and after.
installation_state() {
  local dir
  dir=$(unix_path "$(install_dir_win)")
  (cd "$dir" && find . -type f | sort | while IFS= read -r f; do sha256sum "$f"; done)
  wine reg query "$uninstall_key" | tr -d '\r'
}

# An installer that must refuse: the exit CODE, and nothing changed.
check_refused() {
  local what=$1 setup=$2 code=$3 before status=0
  before=$(installation_state)
  wine "$setup" /S || status=$?
  [ "$status" = "$code" ] || fail "$what: o instalador terminou com o código $status, não $code"
  [ "$(installation_state)" = "$before" ] || fail "$what: o instalador mudou a instalação"
  say "$what: recusado (código $status), nada mudou"
}

# An update whose installed version's uninstaller fails (here a stand-in that exits with 7) stops before it
# removes or copies anything.
check_failing_uninstaller() {
  local dir kept
  dir=$(unix_path "$(install_dir_win)")
  kept=$(mktemp)
  cp "$dir/$uninstaller" "$kept"
  echo 'int main(void) { return 7; }' | x86_64-w64-mingw32-gcc -x c -o "$dir/$uninstaller" -
  check_refused "o desinstalador da versão instalada falha" "$(setup_exe)" 5
  cp "$kept" "$dir/$uninstaller"
  rm -f "$kept"
}

# The client running from the installation folder; its process id on the last line.
run_client() {
  local dir target
  dir=$(unix_path "$(install_dir_win)")
  (cd "$dir" && exec wine "$dir/vorn-anticheat.exe") >/dev/null 2>&1 &
  target=$!
  for _ in $(seq 60); do
    xdotool search --onlyvisible --name '^VORN Anti-Cheat$' >/dev/null 2>&1 && break
    sleep 1
  done
  xdotool search --onlyvisible --name '^VORN Anti-Cheat$' >/dev/null 2>&1 || fail "o cliente não abriu"
  echo "$target"
}

# Starts the client as Explorer starts the shortcut: its target, in its working
# directory. The client makes logs\ in its working directory at start-up; seeing
# it appear in the installation folder shows where it runs.
start_client() {
  local fields target workdir dir pid found="" geometry
  [ -n "${DISPLAY:-}" ] || fail "start precisa de um DISPLAY (Xvfb) e do driver x11 do Wine"
  fields=$(perl "$here/read-shortcut.pl" "$(shortcut)")
  target=$(sed -n 's/^target=//p' <<<"$fields")
  workdir=$(sed -n 's/^workdir=//p' <<<"$fields")
  dir=$(unix_path "$workdir")
  [ ! -e "$dir/logs" ] || fail "logs\\ já existia antes de o cliente começar"
  (cd "$dir" && exec wine "$target") >/dev/null 2>&1 &
  pid=$!
  # The main window has the client area's fixed width; message boxes share its caption.
  for _ in $(seq 60); do
    for w in $(xdotool search --onlyvisible --name '^VORN Anti-Cheat$' 2>/dev/null || true); do
      geometry=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
      [ "${geometry%x*}" = 497 ] && found=$w
    done
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || fail "o cliente terminou sem mostrar a janela"
    sleep 1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$found" ] || fail "a janela \"VORN Anti-Cheat\" não apareceu em 60 s"
  [ -d "$dir/logs" ] || fail "o cliente não criou logs\\ na pasta de instalação"
  say "o cliente abriu a janela \"VORN Anti-Cheat\" ($geometry) e criou logs\\ em $workdir"
}

uninstall_client() {
  local dir stage kept
  dir=$(unix_path "$(install_dir_win)")
  stage=$(staging)
  [ -f "$dir/$uninstaller" ] || fail "falta $dir/$uninstaller"
  # Whatever is not the installer's is the player's and must stay.
  kept=$( (cd "$dir" && find . -mindepth 1 | sort) | grep -vxF -f <( (cd "$stage" && find . -mindepth 1; echo "./$uninstaller") | sort) || true)
  # The uninstaller copies itself away and returns at once; it is done when its
  # last step, the removal of its registry key, is.
  wine "$dir/$uninstaller" /S || fail "o desinstalador terminou com o código $?"
  for _ in $(seq 60); do
    wine reg query "$uninstall_key" >/dev/null 2>&1 || break
    sleep 1
  done
  wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "a chave de desinstalação ficou"
  [ ! -e "$(shortcut)" ] || fail "o atalho ficou"
  if [ -z "$kept" ]; then
    [ ! -e "$dir" ] || fail "a pasta ficou, sem nada do jogador: $(cd "$dir" && find . -mindepth 1 | tr '\n' ' ')"
    say "desinstalado; sem dados do jogador, a pasta se foi"
  else
    [ "$(cd "$dir" && find . -mindepth 1 | sort)" = "$kept" ] ||
      fail "depois da desinstalação: $(diff <(echo "$kept") <(cd "$dir" && find . -mindepth 1 | sort) | tr '\n' ' ')"
    say "desinstalado; ficaram só os dados do jogador: $(tr '\n' ' ' <<<"$kept")"
  fi
}

# The player's data as the client leaves it: a log copy, the remembered sign-in,
# a hidden session folder, the archive of an upload that failed, an unfinished
# match's record, a record set aside as unreadable and a crash report.
add_player_data() {
  local dir=$1
  mkdir -p "$dir/logs" "$dir/QWERTYUIOP"
  printf 'Programa iniciado\r\n' >"$dir/logs/LOG-2026-01-01_abc.log"
  printf '[listar]\r\nemail=jogador@exemplo.com\r\n' >"$dir/vorn-anticheat.ini"
  printf 'x' >"$dir/QWERTYUIOP/Log.log"
  printf 'PK' >"$dir/ASDFGHJKLZ.zip"
  # An unfinished match: its record, which the next version must find as it was, and its folder.
  printf '{"formato": "vorn-partida", "versao": 1, "pasta": "QWERTYUIOP"}' >"$dir/partida-QWERTYUIOP.json"
  printf 'Relat\303\263rio de falha\r\n' >"$dir/logs/falha-20260101_120000.txt"
  printf '{"formato": "vorn-partida", "vers' >"$dir/partida-Quebrada01.json.20260101_120000.guardado"
}

round() {
  local start=$SECONDS dir client
  # shellcheck source=../../scripts/wine-prefix.sh
  VORN_WINE_GRAPHICS=x11 source "$top/scripts/wine-prefix.sh"
  trap wine_prefix_cleanup EXIT
  # A player's installation of the older version, used: its client started from its shortcut, data beside it.
  install_older
  start_client
  add_player_data "$(unix_path "$(install_dir_win)")"
  check_failing_uninstaller
  dir=$(install_client | tail -1)
  say "a versão $(version) instalada por cima da $(older_version) em $dir, os dados do jogador intactos"
  check_refused "versão anterior por cima da $(version)" "$(older_setup_exe)" 3
  client=$(run_client | tail -1)
  check_refused "instalação com o cliente aberto" "$(setup_exe)" 4
  kill "$client" 2>/dev/null || true
  wait "$client" 2>/dev/null || true
  uninstall_client
  say "instalação, atualização, recusas e desinstalação sob Wine: $((SECONDS - start)) s"
}

case $step in
  make) make_installer ;;
  install) install_client ;;
  start) start_client ;;
  uninstall) uninstall_client ;;
  round) round ;;
  all)
    make_installer >/dev/null
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" round "$build"
    ;;
esac
