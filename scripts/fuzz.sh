#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds per target: first argument, default 60) from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

# Each target has its seed corpus, named after it.
for corpus in tests/fuzz/corpus/*/; do
  corpus="${corpus%/}"
  target="$(basename "$corpus")_fuzz"
  work="$(mktemp -d)"
  echo "== $target for ${seconds}s"
  # New inputs go to the work folder; the seed corpus in the repository stays as it is.
  if ! "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/" "$work" "$corpus" > "$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "$target found a failure; the input is in $work" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::new_units_added' "$work/log" |
    sed "s/^/$target /"
  rm -rf "$work"
done
