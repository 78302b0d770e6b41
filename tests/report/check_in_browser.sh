#!/usr/bin/env bash
# The report tool from the outside: its exit codes, and the page of a hostile
# archive opened in headless Chromium, which must run nothing the archive
# holds and request nothing from any network.
# Usage: check_in_browser.sh VORN_RELATORIO MAKE_SAMPLE_ARCHIVES [CHROMIUM]
# With VORN_REPORT_PICTURES=FOLDER it also writes the README's pictures of a
# match page and of the index there (report-match.png, report-index.png).
set -euo pipefail
tool=$1
make_samples=$2
chromium=${3:-}

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FALHA: $*" >&2; exit 1; }

media=()
if [ -n "${VORN_REPORT_PICTURES:-}" ] && command -v ffmpeg >/dev/null; then
  ffmpeg -loglevel error -f lavfi -i testsrc=size=960x540 -frames:v 1 "$work/tela.jpg"
  ffmpeg -loglevel error -f lavfi -i testsrc=size=640x360:rate=10 -t 8 -pix_fmt yuv420p -movflags +faststart "$work/clipe.mp4"
  media=("$work/tela.jpg" "$work/clipe.mp4")
fi
"$make_samples" "$work/in" "${media[@]}"

# Exit codes: 0 all read, 1 some unreadable, 2 usage.
"$tool" --help > "$work/help.txt" || fail "--help terminou com $?"
head -1 "$work/help.txt" | grep -q '^Uso: vorn-relatorio ' || fail "--help sem a linha de uso"
set +e
"$tool" 2> "$work/usage.txt"; code=$?
set -e
[ "$code" = 2 ] || fail "sem argumentos: saída $code, esperada 2"
grep -q 'Nenhum arquivo ou pasta para ler.' "$work/usage.txt" || fail "erro de uso sem explicação"
"$tool" "$work/in" -o "$work/out" || fail "arquivos bons: saída $?"
printf 'PK\003\004 truncado' > "$work/in/ruim.zip"
set +e
"$tool" "$work/in" -o "$work/out2" 2> /dev/null; code=$?
set -e
[ "$code" = 1 ] || fail "um arquivo ruim: saída $code, esperada 1"
grep -q 'ruim.zip' "$work/out2/index.html" || fail "o arquivo ruim não está no índice"

[ -n "$chromium" ] || { echo "chromium ausente: só as saídas foram verificadas"; exit 0; }
browse() { # browse PAGE ARGS...: the page through headless Chromium, with a fresh profile
  local page=$1; shift
  local profile; profile=$(mktemp -d -p "$work")
  "$chromium" --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" "$@" "file://$page" 2> /dev/null
}

page=$work/out/hostil/index.html
browse "$page" --dump-dom --log-net-log="$work/net.json" > "$work/dom.html"
[ -s "$work/dom.html" ] || fail "a página não foi carregada"
grep -q '<title>Relatório da partida hostil.zip</title>' "$work/dom.html" || fail "o título da página mudou"
if grep -qi '<script' "$work/dom.html"; then fail "há um elemento script no DOM"; fi
if grep -q '<img src="x"' "$work/dom.html"; then fail "há uma imagem injetada no DOM"; fi
grep -qF "&lt;img src=x onerror=\"document.title='INJETADO'\"&gt;" "$work/dom.html" || fail "o nick não aparece como texto"
grep -qF "&lt;/script&gt;&lt;script&gt;document.title='INJETADO'&lt;/script&gt;" "$work/dom.html" ||
  fail "o título da janela não aparece como texto"
grep -q 'U+202E' "$work/dom.html" || fail "a marca de direção não aparece"
if grep -qi '<svg' "$work/dom.html"; then fail "há um svg injetado no DOM"; fi
grep -qF "Janela sobreposta transparente ao clique" "$work/dom.html" || fail "a sobreposição não aparece"
grep -qF "Janela \"&lt;svg onload=\"document.title='INJETADO'\"&gt;\" de" "$work/dom.html" ||
  fail "o título da sobreposição não aparece como texto"
grep -q 'cheatengine-x86_64.exe' "$work/dom.html" || fail "o processo vigiado não aparece"
# Every request a page started: the browser's own (its updater, its clock) have no origin; a request
# of the page would name its origin ("null" for a file). Files the page shows are no network requests.
grep -oE '"initiator":"[^"]*"' "$work/net.json" | grep -v '"not an origin"' > "$work/page-requests.txt" || true
[ ! -s "$work/page-requests.txt" ] || fail "a página fez pedidos à rede: $(head -3 "$work/page-requests.txt")"
grep -q '"type":' "$work/net.json" || fail "o registro de rede está vazio"

# The league page: the hostile archive's names as text, no element they would make, no request.
browse "$work/out/liga.html" --dump-dom --log-net-log="$work/net-liga.json" > "$work/dom-liga.html"
grep -q '<title>Liga: o que as máquinas mostram</title>' "$work/dom-liga.html" || fail "a página da liga não foi carregada"
if grep -qiE '<(script|svg|img)' "$work/dom-liga.html"; then fail "há um elemento injetado na página da liga"; fi
grep -oE '"initiator":"[^"]*"' "$work/net-liga.json" | grep -v '"not an origin"' > "$work/liga-requests.txt" || true
[ ! -s "$work/liga-requests.txt" ] || fail "a página da liga fez pedidos à rede: $(head -3 "$work/liga-requests.txt")"

if [ -n "${VORN_REPORT_PICTURES:-}" ]; then
  mkdir -p "$VORN_REPORT_PICTURES"
  browse "$work/out/limpa/index.html" --screenshot="$VORN_REPORT_PICTURES/report-match.png" --window-size=1100,1500 \
    --hide-scrollbars > /dev/null
  browse "$work/out/index.html" --screenshot="$VORN_REPORT_PICTURES/report-index.png" --window-size=1100,360 \
    --hide-scrollbars > /dev/null
fi
echo "relatório verificado no navegador"
