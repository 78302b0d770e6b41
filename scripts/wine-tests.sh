#!/usr/bin/env bash
# Runs the Windows client's tests (preset windows-release, already built) under
# Wine on an Xvfb display. The development services they talk to run natively:
# vorn-devservice-broker, from the native dev build, starts one per test on
# 127.0.0.1 and tells the test where through VORN_TEST_SERVICE_BROKER.
# Usage: scripts/wine-tests.sh [ctest options...]
# Environment: VORN_NATIVE_BUILD (default build/dev): where the broker was built
#   (cmake --build --preset dev --target vorn-devservice-broker).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VORN_WINE_TESTS_DISPLAY:-}" ]; then
  exec env VORN_WINE_TESTS_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

broker=${VORN_NATIVE_BUILD:-build/dev}/tests/support/vorn-devservice-broker
[ -x "$broker" ] || { echo "no $broker: build the native broker first" >&2; exit 1; }

work=$(mktemp -d /tmp/vorn-wine-tests.XXXXXX)
broker_pid=
cleanup() {
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null && wait "$broker_pid" 2>/dev/null
  declare -F wine_prefix_cleanup >/dev/null && wine_prefix_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/broker.out"
"$broker" >"$work/broker.out" 2>"$work/broker.log" &
broker_pid=$!
read -r -t 20 first_line <"$work/broker.out" || { echo "the broker did not start" >&2; cat "$work/broker.log" >&2; exit 1; }
export VORN_TEST_SERVICE_BROKER=${first_line#listening on }

export VORN_WINE_GRAPHICS=x11
# shellcheck source=wine-prefix.sh
source scripts/wine-prefix.sh
# A failed test runs once more, and only once: a real fault fails both times. A rerun is never silent: the first
# failure's output stays in the log, a warning names each test that needed one, and with VORN_RERUNS_FILE set
# (scripts/test.sh does) each such test is added to it as a line, which the suite's last line counts. The sign-in
# failures once seen here under load were a development service that closed the connection of a client slow to send
# its request (fixed there); a rerun that passes is another fault to understand, not an answer.
status=0
ctest --preset windows-release "$@" || status=$?
[ "$status" -ne 0 ] || exit 0
failed_list=build/windows-release/Testing/Temporary/LastTestsFailed.log
[ -s "$failed_list" ] || exit "$status"
mapfile -t failed < <(cut -d: -f2- "$failed_list")
printf 'WARNING: %d Wine test(s) failed, each runs once more: %s\n' "${#failed[@]}" "${failed[*]}" >&2
ctest --preset windows-release --rerun-failed "$@"
printf 'WARNING: passed only when rerun (the first failure is above; flaky, to be understood): %s\n' "${failed[*]}" >&2
if [ -n "${VORN_RERUNS_FILE:-}" ]; then
  printf 'Wine: %s\n' "${failed[@]}" >>"$VORN_RERUNS_FILE"
fi
