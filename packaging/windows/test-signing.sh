#!/usr/bin/env bash
# The signing step refuses, loudly and before touching anything, every
# certificate a release must not be signed with, and signs with a good one so
# that osslsigncode verifies the signature against its CA.
# Usage: test-signing.sh     (seconds; needs openssl, osslsigncode, mingw-w64's gcc)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FALHA [$row]: $*" >&2; failures=$((failures + 1)); }

printf 'int main(void) { return 0; }\n' >"$work/p.c"
x86_64-w64-mingw32-gcc -o "$work/original.exe" "$work/p.c" || exit 1
for kind in valid expired server; do bash "$here/make-test-certificate.sh" "$work/$kind" "$kind" || exit 1; done
printf 'não é um PKCS#12\n' >"$work/broken.p12"

# row | certificate | password file ("-": the password "errada" in VORN_SIGN_PASSWORD) | what the error must say
rows="missing|$work/nowhere.p12|$work/valid/senha.txt|não existe ou não pode ser lido
not a PKCS#12|$work/broken.p12|$work/valid/senha.txt|não abre com a senha dada
wrong password|$work/valid/assinatura.p12|-|não abre com a senha dada
expired|$work/expired/assinatura.p12|$work/expired/senha.txt|venceu em Dec 31 00:00:00 2020 GMT
not for code|$work/server/assinatura.p12|$work/server/senha.txt|não é de assinatura de código
good|$work/valid/assinatura.p12|$work/valid/senha.txt|"
while IFS='|' read -r row p12 password expected; do
  cp "$work/original.exe" "$work/file.exe"
  if [ "$password" = - ]; then
    VORN_SIGN_PKCS12=$p12 VORN_SIGN_PASSWORD=errada bash "$here/sign-file.sh" "$work/file.exe" 2>"$work/err"
  else
    VORN_SIGN_PKCS12=$p12 VORN_SIGN_PASSWORD_FILE=$password bash "$here/sign-file.sh" "$work/file.exe" 2>"$work/err"
  fi
  status=$?
  if [ -n "$expected" ]; then
    [ "$status" -ne 0 ] || fail "signed anyway"
    grep -q "^sign-file: ERRO: .*$expected" "$work/err" || fail "said: $(cat "$work/err")"
    cmp -s "$work/original.exe" "$work/file.exe" || fail "the file was changed"
  else
    [ "$status" -eq 0 ] || fail "exit $status: $(cat "$work/err")"
    osslsigncode verify -CAfile "$work/valid/ca.pem" -in "$work/file.exe" >"$work/verify" 2>&1 ||
      fail "not verified: $(tail -n 3 "$work/verify")"
    osslsigncode verify -CAfile "$work/expired/ca.pem" -in "$work/file.exe" >/dev/null 2>&1 &&
      fail "verified against another CA"
  fi
done <<<"$rows"
[ "$failures" -eq 0 ] || exit 1
echo "test-signing: every row passed"
