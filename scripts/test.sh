#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs the whole test
# suite: natively, clang-tidy and cppcheck, a full flow under Valgrind,
# with AddressSanitizer + UndefinedBehaviorSanitizer, the
# threaded code with ThreadSanitizer, the fuzz targets for a bounded time, the
# Debian package installed and started, the Windows layer (mingw-w64) under
# Wine with real screen captures through an ffmpeg.exe built from Debian's
# sources, and the Windows client built with a static Qt and its widget and
# flow tests run under Wine, and its installer made and proven under Wine.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Leaks inside Qt's and fontconfig's own caches are not ours; see the file for each reason.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=2
# The compiler cache lives outside the clone (~/.cache/ccache); paths inside the clone are hashed
# relative to it, so another clone of the same commit on this machine builds from the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

# Each heading carries the minutes and seconds since the start, so a slow section shows in any log.
section() { printf '\n==== %s [%d:%02d]\n' "$*" $((SECONDS / 60)) $((SECONDS % 60)); }

# A test that passed only when run again is never hidden: scripts/wine-tests.sh and the Windows layer's run below
# warn and add it to this file, and the last line of the log, on success and on failure, counts and names them.
export VORN_RERUNS_FILE="$PWD/build/reruns.txt"
mkdir -p build
: >"$VORN_RERUNS_FILE"
summary() {
  local status=$1 verdict=passed reruns
  [ "$status" -eq 0 ] || verdict="FAILED (exit code $status)"
  reruns=$(grep -c . "$VORN_RERUNS_FILE" || true)
  printf '\n==== test suite %s [%d:%02d]; reruns: %d%s\n' "$verdict" $((SECONDS / 60)) $((SECONDS % 60)) "$reruns" \
    "$( [ "$reruns" -eq 0 ] || printf ' (%s)' "$(paste -sd, "$VORN_RERUNS_FILE")")"
}
trap 'summary $?' EXIT

export TSAN_OPTIONS="halt_on_error=0 report_signal_unsafe=0 suppressions=$PWD/tests/sanitizers/tsan.supp"
# Tests that need a real X display (window lists, screen capture) find one here;
# the widget tests use Qt's offscreen platform regardless.
# -noreset: the X tests open and close their own connections, and a server that resets whenever its last client
# leaves refuses the next connection while it does.
in_display() { xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"; }

section "native build and tests"
cmake --preset dev
cmake --build --preset dev -j "$jobs"
in_display ctest --preset dev

# The prefix of static Qt and libzip: unpacked from ../shared when it is there and checked, else built once.
# Every mingw configuration takes libzip from it too, the analysis's included.
VORN_WIN_DEPS=$(bash scripts/win-deps.sh)
export VORN_WIN_DEPS

section "clang-tidy and cppcheck on src/"
bash scripts/analyze.sh build/dev build/mingw

section "Valgrind memcheck over a full flow"
bash scripts/memcheck.sh build/dev

section "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
in_display ctest --preset asan

section "ThreadSanitizer: the threaded code"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
in_display ctest --preset tsan

section "fuzz targets, a bounded run each"
bash scripts/fuzz.sh 60

section "Debian package: build, install, start, remove"
bash packaging/test-package.sh

section "Windows layer (mingw-w64) under Wine"
# The ffmpeg.exe the real-capture tests start: built from Debian's sources
# once (8 to 10 minutes on 2 shared cores), then taken from the user's cache.
ffmpeg_win=$(bash scripts/build-ffmpeg-win.sh | tail -1)/ffmpeg.exe
cmake --preset mingw -DVORN_FFMPEG_EXE="$ffmpeg_win"
cmake --build --preset mingw -j "$jobs"
# shellcheck source=wine-prefix.sh
source scripts/wine-prefix.sh
trap 'status=$?; wine_prefix_cleanup; summary $status' EXIT
# A test program that failed without printing a line never ran: Wine failed to start it (seen under CI load, at
# most once a run, cause not yet found). Those, and only those, run once more, named and counted as reruns; a test
# that printed anything and failed stays failed.
if ! ctest --preset mingw; then
  silent_list=$(bash scripts/silent-test-failures.sh build/mingw) ||
    { echo "a Windows test failed in its own right (its output is above)" >&2; exit 1; }
  mapfile -t silent <<<"$silent_list"
  printf 'WARNING: Wine did not run %d test program(s), each runs once more: %s\n' "${#silent[@]}" "${silent[*]}" >&2
  ctest --preset mingw --rerun-failed
  printf 'Wine (not started): %s\n' "${silent[@]}" >>"$VORN_RERUNS_FILE"
fi

section "vorn-relatorio.exe under Wine: the same report as on Linux"
bash tests/report/compare_with_windows.sh build/dev/src/report/vorn-relatorio build/mingw/src/report/vorn-relatorio.exe \
  build/dev/tests/report/make_sample_archives

section "Windows: real screenshots and clips through ffmpeg.exe, Wine on Xvfb"
in_display bash -c 'VORN_WINE_GRAPHICS=x11 source scripts/wine-prefix.sh && trap wine_prefix_cleanup EXIT && ctest --preset mingw-display'

section "Windows client (mingw-w64, static Qt) under Wine and Xvfb"
# One client for every Windows check, built for a development service whose CA and port are made first;
# with the ffmpeg.exe the installer ships.
service_dir=build/wine-client-service
bash packaging/windows/test-wine-client.sh --prepare "$service_dir" --devserver build/dev/devserver/vorn-devserver
port=$(cat "$service_dir/port")
cmake --preset windows-release -DVORN_SERVICE_BASE_URL="https://127.0.0.1:$port/" \
  -DVORN_SERVICE_CA_FILE="$PWD/$service_dir/tls/ca.pem" -DVORN_WINDOWS_FFMPEG_DIR="$(dirname "$ffmpeg_win")"
cmake --build --preset windows-release -j "$jobs"
# The tests' services run natively, through the broker the dev build above made.
bash scripts/wine-tests.sh

section "Windows client, black box: a player's whole session with the shipped executable under Wine"
bash packaging/windows/test-wine-client.sh --exe build/windows-release/src/vorn-anticheat.exe \
  --stand-in build/mingw/tests/probes/ffmpeg_stand_in.exe --devserver build/dev/devserver/vorn-devserver \
  --ca-dir "$service_dir/tls" --port "$port" --artefacts build/artefacts/wine-client

section "Windows signing: every certificate a release must not be signed with is refused"
bash packaging/windows/test-signing.sh

section "Windows installer: signed, installed over an older version, refusals, started and uninstalled under Wine"
bash packaging/windows/test-installer.sh

section "Windows installer, black box: the installed client's whole session with its own ffmpeg.exe, then uninstalled"
bash packaging/windows/test-wine-client.sh --exe build/windows-release/src/vorn-anticheat.exe \
  --installed build/windows-release --devserver build/dev/devserver/vorn-devserver \
  --ca-dir "$service_dir/tls" --port "$port" --artefacts build/artefacts/wine-installed-client
