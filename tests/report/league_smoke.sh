#!/usr/bin/env bash
# The league simulator and the report together: a tiny week of archives as the client writes them is read whole
# (exit 0: every archive read, every extended evidence file accepted by the client's own reader) and every
# planted match has its row and page.
# Usage: league_smoke.sh VORN_RELATORIO SIMULATE_PY
set -euo pipefail
tool=$1
simulate=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHA: $*" >&2; exit 1; }

python3 "$simulate" "$work/semana" --seed 5 --matches 12 --small-media --media-cache "$work/midia" >/dev/null
"$tool" "$work/semana" -o "$work/saida" >/dev/null || fail "o relatório terminou com $?"
if grep -l 'Arquivo de evidências ilegível' "$work"/saida/*/index.html; then
  fail "evidências do simulador recusadas pelo leitor do cliente"
fi
planted=$(python3 -c 'import json,sys; t=json.load(open(sys.argv[1])); print(" ".join(n for n,m in t["matches"].items() if m["cheat"]))' "$work/semana.truth.json")
[ -n "$planted" ] || fail "nenhuma partida plantada"
for archive in $planted; do
  grep -q ">$archive<" "$work/saida/index.html" || fail "$archive não está no índice"
  [ -f "$work/saida/${archive%.zip}/index.html" ] || fail "$archive não tem página"
done
echo "ok: $(ls "$work/semana" | wc -l) arquivos, plantados: $planted"
