#!/usr/bin/env bash
# The client's whole flow under Valgrind memcheck: the end-to-end finish tests
# (tests/flows/finish_test.cpp) sign in against the development service, which
# they start themselves, validate a key, start a match, run evidence ticks (with
# an X display, here Xvfb), finish, upload and validate. Exits non-zero on any
# memory error, on any definitely lost block, or when the tests fail.
#
#   scripts/memcheck.sh [build-dir]
#
# build-dir (default build/dev) is configured with the dev preset if needed, and
# the finish tests (with the development service) are built or brought up to date.
# Suppressions: tests/sanitizers/valgrind.supp (third-party libraries only).
# MEMCHECK_TIMEOUT (default 900) bounds the run in seconds; MEMCHECK_FILTER
# picks other tests; MEMCHECK_ORIGINS=1 adds --track-origins (slower).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
jobs=${JOBS:-2}
filter=${MEMCHECK_FILTER:-FinishFixture.APrivateMatchGoesFromStartToAValidatedUpload:FinishFixture.APublicMatch*}
limit=${MEMCHECK_TIMEOUT:-900}
started=$SECONDS

if [ ! -f "$build/build.ninja" ]; then
  cmake --preset dev -B "$build"
fi
cmake --build "$build" --target finish_tests -j "$jobs"
test_binary=$build/tests/flows/finish_tests

log=$build/memcheck.log
rm -f "$log"
export QT_QPA_PLATFORM=offscreen
# Qt compiles its regular expressions (reading the system's CA files, for one)
# with PCRE2's JIT, whose generated code memcheck cannot follow: every run of it
# reads as a use of uninitialised memory. Interpreted, they are checked like the rest.
export QT_ENABLE_REGEXP_JIT=0
valgrind_options=(
  --tool=memcheck --leak-check=full "--show-leak-kinds=definite,indirect" --errors-for-leak-kinds=definite
  --error-exitcode=1 --suppressions=tests/sanitizers/valgrind.supp --num-callers=40
  # The development service and the probes' children (ffmpeg, xdg-open) are not the client.
  --trace-children=no --child-silent-after-fork=yes
  --log-file="$log"
)
if [ "${MEMCHECK_ORIGINS:-0}" = 1 ]; then
  valgrind_options+=(--track-origins=yes)
fi

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  timeout --kill-after=30 "$limit" valgrind "${valgrind_options[@]}" \
  "$test_binary" --gtest_filter="$filter" || status=$?

echo
echo "==== memcheck ($((SECONDS - started)) s): $log"
if ! grep -q 'ERROR SUMMARY' "$log" 2>/dev/null; then
  echo "memcheck: no summary; the run did not finish (exit status $status)" >&2
  exit 1
fi
grep -E 'definitely lost:|indirectly lost:|possibly lost:|ERROR SUMMARY:' "$log" | sed 's/^==[0-9]*== *//'
errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -1)
if [ "$errors" != 0 ]; then
  # Show each error's first lines; the whole of it is in the log.
  grep -E -A14 '^==[0-9]+== (Invalid|Conditional|Use of uninit|Syscall param|Mismatched|Source and destination|Argument|[0-9,]+ bytes in [0-9,]+ blocks are definitely)' "$log" >&2 || true
  echo "memcheck: $errors errors" >&2
  exit 1
fi
if [ "$status" != 0 ]; then
  echo "memcheck: the tests failed (exit status $status)" >&2
  exit 1
fi
echo "memcheck: clean"
