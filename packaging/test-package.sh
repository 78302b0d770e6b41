#!/usr/bin/env bash
# Proves the Debian package end to end on this machine: builds it (the "package"
# preset), installs it with apt-get, starts the installed client under Xvfb and
# waits for its main window, stops it, removes the package and checks that
# nothing of it is left. Exits non-zero, saying why, at the first failure.
#
#   packaging/test-package.sh [build-dir]    default: build/package, the preset's own
#
# Installing needs root: run it as root (CI does) or with sudo available. It
# expects the packages of scripts/install-deps.sh plus dpkg-dev and file (CPack
# reads the library dependencies with dpkg-shlibdeps).
set -euo pipefail

readonly package=vorn-anticheat
readonly window_title="VORN Anti-Cheat"
readonly window_wait=60 # seconds for the main window to appear after the start
readonly stop_wait=10   # seconds for the client to end after SIGTERM

say() { echo "test-package: $*"; }
fail() {
  echo "test-package: FAILED: $*" >&2
  exit 1
}

# ---------------------------------------------------------------------------
# Inside xvfb-run: start the installed client from the working directory given
# and wait for its viewable main window. Kept in this file so that the whole
# test is one script; the outer part below calls it.
if [[ ${1-} == --on-display ]]; then
  client=$2 workdir=$3
  # The client makes its "logs" folder and its session folders in its working
  # directory: a temporary one keeps them off the tree and off the machine.
  cd "$workdir"
  # On the X display, whatever platform the caller's environment names for
  # Qt: the test suite runs its widget tests offscreen, where a window is
  # never on screen.
  QT_QPA_PLATFORM=xcb "$client" >client.log 2>&1 &
  pid=$!
  stop_client() {
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < stop_wait * 10; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }
  trap stop_client EXIT
  # Where a client that shows nothing is waiting: its threads' kernel waits and
  # stacks, and what else runs on the machine.
  describe_client() {
    echo "test-package: the client (pid $pid) and its threads:"
    for task in /proc/"$pid"/task/*; do
      echo "  ${task##*/} $(tr -d '\0' <"$task/comm") state=$(awk '/^State:/ {print $2}' "$task/status") wchan=$(cat "$task/wchan")"
    done
    find /proc/"$pid"/fd -maxdepth 1 -type l -printf '  fd %f -> %l\n' 2>/dev/null || true
    if command -v gdb >/dev/null; then
      timeout 60 gdb -p "$pid" -batch -nx -ex 'set pagination off' -ex 'thread apply all bt 30' 2>&1 | grep -E '^(Thread|#)' || true
    fi
    echo "test-package: processes on the machine:"
    ps -eo pid,ppid,stat,etime,args --forest | cut -c1-200
  }

  deadline=$((SECONDS + window_wait))
  while true; do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      trap - EXIT
      cat client.log >&2
      fail "the client ended (status $status) before its main window appeared"
    fi
    # "xwininfo -root -tree" lists each top-level window as: id "title": ("instance" "class") ...
    # The quotes and the colon make the match exact. Qt keeps unmapped helper
    # windows too, so the window must also be viewable.
    id=$(xwininfo -root -tree | awk -v title="\"$window_title\": " 'index($0, title) { print $1; exit }')
    if [[ -n $id ]] && xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      say "main window \"$window_title\" is on screen (window $id, after $((SECONDS + window_wait - deadline)) s)"
      break
    fi
    if ((SECONDS >= deadline)); then
      xwininfo -root -tree >&2 || true
      cat client.log >&2
      describe_client >&2
      fail "no viewable window titled \"$window_title\" within $window_wait s"
    fi
    sleep 0.5
  done
  trap - EXIT
  stop_client
  exit 0
fi

# ---------------------------------------------------------------------------
started=$SECONDS
script=$(realpath "${BASH_SOURCE[0]}")
repo=$(cd "$(dirname "$script")/.." && pwd)
build=$(realpath -m "${1:-$repo/build/package}")
cd "$repo" # the presets are read from the working directory

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

missing=()
for tool in cmake ninja cpack dpkg-shlibdeps file xvfb-run xauth xwininfo apt-get dpkg-deb; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
((${#missing[@]} == 0)) ||
  fail "missing tools: ${missing[*]} (scripts/install-deps.sh, then: apt-get install dpkg-dev file)"

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  say "note: $package is installed already; this test reinstalls and then removes it"
fi

# apt-get waits for a dpkg lock held by another apt run instead of failing at once.
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }

installed=false
workdir=$(mktemp -d)
cleanup() {
  rm -rf "$workdir"
  # A failure after the installation must not leave the package on the machine.
  if $installed; then
    apt_get purge -y -qq "$package" >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT

say "building in $build"
cmake --preset package -B "$build" >"$workdir/configure.log" 2>&1 ||
  { cat "$workdir/configure.log" >&2; fail "configuring the package preset"; }
cmake --build "$build" --parallel 2 || fail "building the client"

say "making the Debian package"
rm -f "$build"/"$package"_*.deb
cpack --config "$build/CPackConfig.cmake" -G DEB || fail "cpack"
debs=("$build"/"$package"_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no ${package}_*.deb in $build"
deb=${debs[0]}
say "package: $(basename "$deb")"

# The libraries come from dpkg-shlibdeps; see that they did, and that ffmpeg,
# which the client starts rather than links, is there too.
depends=$(dpkg-deb -f "$deb" Depends)
say "depends: $depends"
for needed in ffmpeg libqt6widgets6 libqt6network6 libzip4; do
  grep -Eq "(^|, )$needed( |,|\$)" <<<"$depends" || fail "Depends lacks $needed"
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/$package ./usr/bin/vorn-relatorio ./usr/share/doc/$package/lista-de-vigilancia.txt \
  ./usr/share/doc/$package/programas-conhecidos.txt \
  ./usr/share/applications/$package.desktop \
  ./usr/share/icons/hicolor/64x64/apps/$package.png ./usr/share/icons/hicolor/256x256/apps/$package.png; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done

say "installing"
installed=true
apt_get install -y -qq -o Dpkg::Use-Pty=0 "$deb" || fail "apt-get install $deb"
client=$(command -v "$package") || fail "$package is not on PATH after the installation"
[[ $client == /usr/bin/$package ]] || fail "$package installed as $client, expected /usr/bin/$package"
if ldd "$client" | grep -q 'not found'; then
  ldd "$client" >&2
  fail "the installed client misses libraries"
fi

say "the organisers' report tool"
vorn-relatorio --help | head -1 | grep -q '^Uso: vorn-relatorio ' || fail "vorn-relatorio --help does not show its usage"
if ldd /usr/bin/vorn-relatorio | grep -q 'not found'; then
  fail "the installed vorn-relatorio misses libraries"
fi

say "starting the installed client under Xvfb"
# As root, Qt WebEngine (in builds that have it) will not start its sandbox.
QTWEBENGINE_DISABLE_SANDBOX=1 timeout $((window_wait + stop_wait + 30)) \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$script" --on-display "$client" "$workdir" ||
  fail "the installed client did not show its main window (see above)"
[[ -d $workdir/logs ]] || fail "the client did not make its \"logs\" folder in its working directory"

say "removing"
apt_get purge -y -qq -o Dpkg::Use-Pty=0 "$package" || fail "apt-get purge $package"
installed=false
[[ ! -e /usr/bin/$package ]] || fail "/usr/bin/$package is still there after the removal"
[[ ! -e /usr/share/applications/$package.desktop ]] || fail "the desktop entry is still there after the removal"
# After a purge dpkg knows the package as "not-installed", or not at all.
case $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true) in
  *" installed" | *config-files) fail "dpkg still lists $package after the removal" ;;
esac

say "passed in $((SECONDS - started)) s"
