#!/usr/bin/env bash
# Makes a throw-away code-signing certificate for tests and CI, never for a
# release: a CA (ca.pem) and, signed by it, the signer's certificate with its key
# in assinatura.p12, whose password is in senha.txt.
# KIND: valid (the default), expired (valid in 2020 only), server (a TLS server
# certificate, not a code-signing one).
# Usage: make-test-certificate.sh DIR [KIND]
set -euo pipefail
dir=${1:?usage: $0 DIR [valid|expired|server]}
kind=${2:-valid}
mkdir -p "$dir"
cd "$dir"

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Vorn CI signing CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/O=Vorn CI/CN=Vorn Anti Cheater CI" \
  2>/dev/null
usage=codeSigning
[ "$kind" != server ] || usage=serverAuth
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$usage" >ext.cnf

if [ "$kind" = expired ]; then
  # openssl x509 cannot date a certificate in the past; openssl ca can.
  mkdir -p ca.db
  : >ca.db/index.txt
  echo 01 >ca.db/serial
  cat >ca.cnf <<'CNF'
[ca]
default_ca = d
[d]
database = ca.db/index.txt
new_certs_dir = ca.db
serial = ca.db/serial
default_md = sha256
policy = any
[any]
commonName = supplied
CNF
  openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in signer.csr -out signer.pem \
    -startdate 20200101000000Z -enddate 20201231000000Z -extfile ext.cnf -notext >/dev/null 2>&1
else
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 2 \
    -extfile ext.cnf 2>/dev/null
fi
printf 'senha de teste %s\n' "$RANDOM" >senha.txt
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out assinatura.p12 \
  -passout "file:senha.txt"
rm -rf ca.key signer.key signer.csr ca.db ca.cnf ca.srl ext.cnf
