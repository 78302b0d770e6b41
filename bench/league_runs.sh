#!/usr/bin/env bash
# The report over a week of archives: the first run, a second run after more
# archives were added (only those are read; the rest comes from the summaries)
# and the peak memory of each, as /usr/bin/time -v measures it.
#
#   bench/league_runs.sh TOOL WEEK EXTRA [THREADS]
#
# TOOL: a release build of vorn-relatorio. WEEK: a folder of archives (e.g.
# bench/league/simulate.py WEEK --seed 11 --matches 2000 --small-media);
# EXTRA: a folder of archives added before the second run (e.g. --seed 12
# --matches 100). THREADS (default 2) limits the cores the tool may use.
# Targets: the second run at most 10 % of the first; peak memory at most 256 MB.
set -euo pipefail
tool=$1 week=$2 extra=$3 threads=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
cp "$week"/*.zip "$work/in/"
cores=$(seq -s, 0 $((threads - 1)))

run() { # run <label>
  /usr/bin/time -v -o "$work/time.txt" taskset -c "$cores" "$tool" "$work/in" -o "$work/out" \
    --json "$work/out/constatacoes.jsonl" > /dev/null 2>&1 || true
  local wall rss cpu
  wall=$(grep 'Elapsed (wall clock)' "$work/time.txt" | awk '{print $NF}')
  rss=$(grep 'Maximum resident set size' "$work/time.txt" | awk '{print $NF}')
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.1f", s}' "$work/time.txt")
  echo "$1: $(ls "$work/in" | wc -l) archives, wall $wall, CPU $cpu s, peak RSS $((rss / 1024)) MB"
}

run "first run"
cp "$extra"/*.zip "$work/in/"
run "second run"
