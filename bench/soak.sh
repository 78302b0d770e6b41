#!/bin/sh
# Runs the monitoring soak under a virtual X server (xvfb-run -a picks a free
# display and stops the server afterwards). Options go to bench_soak:
#   bench/soak.sh [--runs N] [--video] [--finish] [--every N] [--settle S]
# BENCH_BUILD_DIR names the build folder; without it, the most recently built
# build/*/bench/bench_soak is used. Build it Release:
#   cmake -S . -B build/<dir> -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/<dir> --target bench_soak
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${BENCH_BUILD_DIR:-}" ]; then
    program=$BENCH_BUILD_DIR/bench/bench_soak
else
    program=$(ls -t "$root"/build/*/bench/bench_soak 2>/dev/null | head -n 1)
fi
if [ -z "$program" ] || [ ! -x "$program" ]; then
    echo "bench_soak not found: build the bench_soak target (or set BENCH_BUILD_DIR)" >&2
    exit 2
fi
echo "running $program" >&2
# The real X platform, so that the windows are X windows the inventory sees.
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
