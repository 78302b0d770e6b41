#!/usr/bin/env bash
# Assina arquivos do Windows (Authenticode, SHA-256) com osslsigncode, no lugar,
# com o certificado de assinatura de código da liga, que nunca fica no repositório:
#   VORN_SIGN_PKCS12          o arquivo PKCS#12 (.p12/.pfx) com o certificado e a chave
#   VORN_SIGN_PASSWORD_FILE   arquivo com a senha dele (ou VORN_SIGN_PASSWORD, a senha)
#   VORN_SIGN_TIMESTAMP_URL   opcional: servidor de carimbo de tempo RFC 3161; com ele a
#                             assinatura continua válida depois que o certificado vencer
# Recusa, antes de tocar em qualquer arquivo, um certificado que falte, não abra
# com a senha, esteja vencido ou ainda não valha, ou não sirva para assinar código.
# Uso: sign-file.sh ARQUIVO...      sign-file.sh --check   (só confere o certificado)
# Chamado pelo CPack (os executáveis) e pelo makensis (desinstalador e instalador).
set -euo pipefail

fail() { printf 'sign-file: ERRO: %s\n' "$*" >&2; exit 1; }

p12=${VORN_SIGN_PKCS12:-}
[ -n "$p12" ] || fail "VORN_SIGN_PKCS12 não diz onde está o certificado (arquivo PKCS#12)"
[ -f "$p12" ] && [ -r "$p12" ] || fail "o certificado $p12 não existe ou não pode ser lido"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
password=$work/senha
if [ -n "${VORN_SIGN_PASSWORD_FILE:-}" ]; then
  [ -r "$VORN_SIGN_PASSWORD_FILE" ] || fail "o arquivo de senha $VORN_SIGN_PASSWORD_FILE não pode ser lido"
  # A senha é a primeira linha, sem o fim de linha.
  head -n 1 "$VORN_SIGN_PASSWORD_FILE" | tr -d '\r\n' >"$password"
elif [ -n "${VORN_SIGN_PASSWORD+x}" ]; then
  printf '%s' "$VORN_SIGN_PASSWORD" >"$password"
else
  fail "falta a senha do certificado: VORN_SIGN_PASSWORD_FILE ou VORN_SIGN_PASSWORD"
fi

# The signer's certificate (the one with the key), as PEM.
openssl pkcs12 -in "$p12" -passin "file:$password" -nokeys -clcerts -out "$work/cert.pem" 2>"$work/openssl.log" ||
  fail "o certificado $p12 não abre com a senha dada: $(head -n 1 "$work/openssl.log")"
openssl pkcs12 -in "$p12" -passin "file:$password" -nocerts -nodes 2>/dev/null | grep -q 'PRIVATE KEY' ||
  fail "o arquivo $p12 não traz a chave privada do certificado"
subject=$(openssl x509 -in "$work/cert.pem" -noout -subject -nameopt oneline 2>/dev/null | sed 's/^subject= *//')
[ -n "$subject" ] || fail "o arquivo $p12 não traz um certificado"
until=$(openssl x509 -in "$work/cert.pem" -noout -enddate | sed 's/^notAfter=//')
openssl x509 -in "$work/cert.pem" -noout -checkend 0 >/dev/null ||
  fail "o certificado \"$subject\" venceu em $until"
from=$(openssl x509 -in "$work/cert.pem" -noout -startdate | sed 's/^notBefore=//')
[ "$(date -d "$from" +%s)" -le "$(date +%s)" ] || fail "o certificado \"$subject\" só vale a partir de $from"
openssl x509 -in "$work/cert.pem" -noout -ext extendedKeyUsage 2>/dev/null | grep -q 'Code Signing' ||
  fail "o certificado \"$subject\" não é de assinatura de código (falta o uso estendido \"Code Signing\")"

[ "${1:-}" = --check ] && { printf 'sign-file: certificado "%s", válido até %s\n' "$subject" "$until" >&2; exit 0; }
[ $# -gt 0 ] || fail "nenhum arquivo para assinar"

timestamp=()
[ -z "${VORN_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$VORN_SIGN_TIMESTAMP_URL")
for file in "$@"; do
  [ -f "$file" ] || fail "$file não existe"
  osslsigncode sign -pkcs12 "$p12" -readpass "$password" -h sha256 -n "Vorn Anti Cheater" \
    "${timestamp[@]}" -in "$file" -out "$work/assinado" >"$work/sign.log" 2>&1 ||
    fail "não foi possível assinar $file: $(tail -n 3 "$work/sign.log" | tr '\n' ' ')"
  # The signed copy replaces the file only when it is whole.
  chmod --reference="$file" "$work/assinado"
  mv -f "$work/assinado" "$file"
done
