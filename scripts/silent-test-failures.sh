#!/usr/bin/env bash
# Prints, one per line, the tests of the last ctest run in BUILD_DIR that failed without printing anything at
# all: under Wine, a test program that never got to run (its first line would be GoogleTest's). Exits 1 when any
# failed test printed something: that is a test's own failure, never to be rerun.
# Usage: silent-test-failures.sh BUILD_DIR
set -euo pipefail
temporary=$1/Testing/Temporary
awk -F: 'NR == FNR { failed[$2] = 1; next }
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
  /^Output:$/ { getline; getline; if (name in failed) silent[name] = ($0 == "<end of output>") }
  END {
    loud = 0
    for (name in failed) if (silent[name]) print name; else loud = 1
    exit loud
  }' "$temporary/LastTestsFailed.log" "$temporary/LastTest.log"
