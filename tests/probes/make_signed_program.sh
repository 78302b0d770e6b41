#!/usr/bin/env bash
# Two copies of a Windows program for the signature tests: signed.exe, signed
# as the release signs (Authenticode, SHA-256) with a throw-away certificate
# whose CA no machine trusts, and unsigned.exe, left as it was built.
# Usage: make_signed_program.sh PROGRAM.exe OUT_DIR
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
packaging=$here/../../packaging/windows
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$packaging/make-test-certificate.sh" "$work/certificate" valid >/dev/null
cp "$program" "$out/unsigned.exe"
cp "$program" "$work/signed.exe"
VORN_SIGN_PKCS12=$work/certificate/assinatura.p12 VORN_SIGN_PASSWORD_FILE=$work/certificate/senha.txt \
  bash "$packaging/sign-file.sh" "$work/signed.exe" >/dev/null
mv "$work/signed.exe" "$out/signed.exe"
