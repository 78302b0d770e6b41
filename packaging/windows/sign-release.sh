#!/usr/bin/env bash
# Faz a versão do Windows que a liga distribui, assinada com o certificado de
# assinatura de código da liga (Authenticode), a partir de um build windows-release
# já configurado para ela (endereço do serviço, ffmpeg.exe; veja o README):
#   VORN_SIGN_PKCS12          o arquivo PKCS#12 (.p12/.pfx) do certificado, fora do repositório
#   VORN_SIGN_PASSWORD_FILE   arquivo com a senha (ou VORN_SIGN_PASSWORD)
#   VORN_SIGN_TIMESTAMP_URL   servidor de carimbo de tempo RFC 3161 (recomendado, se a máquina
#                             tem rede): a assinatura continua válida depois que o certificado vencer
#   VORN_SIGN_CA_FILE         as autoridades contra as quais as assinaturas são conferidas
#                             (padrão: as do sistema, /etc/ssl/certs/ca-certificates.crt)
# Para antes de qualquer coisa se o certificado faltar, não abrir, estiver vencido ou
# não for de assinatura de código. Assina o vorn-anticheat.exe, o ffmpeg.exe, o vorn-relatorio.exe (a lista
# VORN_WINDOWS_SIGNED_FILES de cmake/packaging.cmake), o desinstalador e o instalador,
# confere cada assinatura, e põe em PASTA:
#   VornAntiCheat-<versão>-setup.exe       o instalador, para os jogadores
#   VornAntiCheat-<versão>-religar.zip     o kit que a LGPL pede (packaging/windows/make-relink-kit.sh)
#   VornAntiCheat-<versão>-depuracao.zip   o vorn-anticheat.exe sem strip, que lê os relatórios de
#                                          falha (docs/crash-reports.md): guarde-o com a versão
#   SHA256SUMS                             as somas SHA-256 desses arquivos (sha256sum -c SHA256SUMS)
# Uso: packaging/windows/sign-release.sh BUILD PASTA
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$top/packaging/windows
build=$(realpath "${1:?uso: $0 BUILD PASTA}")
out=$(realpath -m "${2:?uso: $0 BUILD PASTA}")
say() { printf 'sign-release: %s\n' "$*" >&2; }
fail() { say "ERRO: $*"; exit 1; }

[ -f "$build/CMakeCache.txt" ] || fail "$build não é um build configurado (cmake --preset windows-release)"
bash "$here/sign-file.sh" --check
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
ca=${VORN_SIGN_CA_FILE:-/etc/ssl/certs/ca-certificates.crt}

cmake -S "$top" -B "$build" -DVORN_WINDOWS_SIGN=ON >/dev/null
cmake --build "$build" -j2 --target vorn-installer-programs >/dev/null
(cd "$build" && cpack -G NSIS >/dev/null) || fail "cpack não fez o instalador"
setup=$build/VornAntiCheat-$version-setup.exe
stage=$build/_CPack_Packages/win64/NSIS/VornAntiCheat-$version-setup
[ -f "$setup" ] || fail "cpack não fez $setup"

check=(-CAfile "$ca")
[ -z "${VORN_SIGN_TIMESTAMP_URL:-}" ] || check+=(-TSA-CAfile "$ca")
for file in "$setup" "$stage"/*.exe; do
  osslsigncode verify "${check[@]}" -in "$file" >"$build/verificacao.log" 2>&1 ||
    fail "a assinatura de $(basename "$file") não confere: $(tail -n 3 "$build/verificacao.log" | tr '\n' ' ')"
done

exe=$build/src/vorn-anticheat.exe
x86_64-w64-mingw32-objdump -h "$exe" | grep -q ' \.debug_line ' ||
  fail "$exe não tem as tabelas de linhas que leem os relatórios de falha (o preset windows-release as dá)"
mkdir -p "$out"
rm -f "$out/VornAntiCheat-$version-"* "$out/SHA256SUMS"
cp "$setup" "$out/"
cp "$(bash "$here/make-relink-kit.sh" "$build")" "$out/"
zip -qjX "$out/VornAntiCheat-$version-depuracao.zip" "$exe"
(cd "$out" && sha256sum "VornAntiCheat-$version-"* >SHA256SUMS)
say "versão $version assinada em $out:"
cat "$out/SHA256SUMS" >&2
