#!/usr/bin/env bash
# Checks the shipped Windows executable (the installer's, stripped by CPack; the
# build keeps it unstripped, for crash reports): a GUI program (no console
# window), stripped, without the crash-report test trigger, with its icon and
# version information, one file that imports only DLLs Windows itself provides.
# Those are the DLLs Wine implements (Debian's libwine ships them) and the API
# sets (api-ms-win-*) that Windows resolves.
# Usage: scripts/check-windows-exe.sh build/windows-release/_CPack_Packages/win64/NSIS/VornAntiCheat-1.6.0-setup/vorn-anticheat.exe
set -euo pipefail
exe=$1
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
fail() { echo "check-windows-exe: $exe: $*" >&2; exit 1; }

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a GUI-subsystem program"
x86_64-w64-mingw32-objdump -h "$exe" | grep -q ' \.rsrc ' || fail "no resources (icon, version)"
x86_64-w64-mingw32-objdump -h "$exe" | grep -qE ' \.debug_' && fail "not stripped"
x86_64-w64-mingw32-nm "$exe" 2>&1 | grep -q 'no symbols' || fail "not stripped: it has a symbol table"
# The test program that faults on purpose (tests/platform/crash_trigger.cpp) is never linked into it.
x86_64-w64-mingw32-strings -a "$exe" | grep -q 'crash_trigger' && fail "holds the test program crash_trigger"
# The version block names the product in UTF-16.
x86_64-w64-mingw32-strings -el "$exe" | grep -qx 'Vorn Anti Cheater' ||
  fail "no version information naming Vorn Anti Cheater"

status=0
while read -r dll; do
  lower=${dll,,}
  if [[ $lower == api-ms-win-* ]] || [ -f "$wine_dlls/$lower" ]; then
    continue
  fi
  echo "check-windows-exe: $exe imports $dll, which Windows does not provide" >&2
  status=1
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ "$status" -eq 0 ] || exit 1
printf 'check-windows-exe: %s: GUI, stripped, resources, %s system DLLs, %s bytes\n' "$exe" \
  "$(grep -c 'DLL Name:' <<<"$headers")" "$(stat -c %s "$exe")"
