#!/usr/bin/env bash
# Turns the stack of a crash report (logs/falha-*.txt) into functions, files and
# lines: each frame "#n 0x... module+0xOFFSET" whose module is found, unstripped,
# in one of the folders given is read with addr2line (x86_64-w64-mingw32-addr2line
# for Windows executables). A Windows module's offset is from where it was loaded,
# so its preferred image base is added back; a return address (every frame but
# #0) is read one byte earlier, inside the call it returns from.
# Usage: scripts/crash-report-lines.sh REPORT FOLDER...
#   e.g. scripts/crash-report-lines.sh falha-20261213_153012.txt VornAntiCheat-1.6.0-depuracao/
# Prints one line per frame: "#n module+0xOFFSET function at file:line".
set -euo pipefail
report=${1:?usage: $0 REPORT FOLDER...}
shift

# The unstripped file of a module, by its name, in the folders given.
find_module() {
  local folder
  for folder in "$@"; do
    [ -f "$folder/$module" ] && { echo "$folder/$module"; return; }
  done
  return 0
}

tr -d '\r' <"$report" | sed -n 's/^  #\([0-9]*\) 0x[0-9A-F]* \(.*\)+0x\([0-9A-F]*\)$/\1 \2 \3/p' |
  while read -r index module offset; do
    file=$(find_module "$@")
    if [ -z "$file" ]; then
      echo "#$index $module+0x$offset"
      continue
    fi
    address=$((16#$offset))
    [ "$index" -eq 0 ] || address=$((address - 1))
    tool=addr2line
    if x86_64-w64-mingw32-objdump -f "$file" 2>/dev/null | grep -q 'file format pei-'; then
      tool=x86_64-w64-mingw32-addr2line
      base=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^ImageBase[[:space:]]*//p')
      address=$((address + 16#$base))
    fi
    printf '#%s %s+0x%s %s\n' "$index" "$module" "$offset" \
      "$("$tool" -f -C -p -e "$file" "$(printf '0x%x' "$address")" | head -1)"
  done
