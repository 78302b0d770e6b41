#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds per target: first argument, default 60) from its seed corpus,
# FUZZ_JOBS targets at a time (default 2: one a core, as each fuzzer is one
# process on one core).
#
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

# run_one <seconds> <corpus folder>: one target, named after its seed corpus.
run_one() {
  local seconds=$1 corpus=${2%/} target work
  target="$(basename "$corpus")_fuzz"
  work="$(mktemp -d)"
  # New inputs go to the work folder; the seed corpus in the repository stays as it is.
  if ! "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/" "$work" "$corpus" > "$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "$target found a failure; the input is in $work" >&2
    return 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::new_units_added' "$work/log" |
    sed "s/^/$target /"
  rm -rf "$work"
}

if [ "${1:-}" = "--one" ]; then
  run_one "$2" "$3"
  exit
fi

seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

targets=(tests/fuzz/corpus/*/)
echo "== ${#targets[@]} targets for ${seconds}s each, ${FUZZ_JOBS:-2} at a time"
# xargs answers non-zero when any target found a failure; each prints its lines once it is done.
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-2}" -I{} bash "$0" --one "$seconds" {}
