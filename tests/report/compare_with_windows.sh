#!/usr/bin/env bash
# vorn-relatorio.exe under Wine gives the same report as vorn-relatorio on
# Linux, byte for byte, for the same archives (a clean one and a hostile one,
# made by the client's finish code). Needs a Wine prefix (scripts/wine-prefix.sh).
# Usage: compare_with_windows.sh VORN_RELATORIO VORN_RELATORIO_EXE MAKE_SAMPLE_ARCHIVES
set -euo pipefail
linux_tool=$1
windows_tool=$2
make_samples=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHA: $*" >&2; exit 1; }

"$make_samples" "$work/in"
"$linux_tool" "$work/in" -o "$work/linux" || fail "vorn-relatorio: saída $?"
# Wine sees the Unix root as drive Z:.
wine "$windows_tool" "Z:$work/in" -o "Z:$work/windows" || fail "vorn-relatorio.exe: saída $?"
diff -r "$work/linux" "$work/windows" || fail "os relatórios de Linux e Windows diferem"
echo "relatório igual no Linux e no Windows: $(find "$work/linux" -type f | wc -l) arquivos"
