#!/bin/sh
# Makes the test certificates of the Rithmic fake gateway. They were made once and are checked in,
# valid from 2020 to 2119 so that no test clock falls outside them; run this again only to
# replace them.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=20200101000000Z
end=21191231235959Z

cat > "$work/ca.cnf" <<CNF
[ca]
default_ca = test_ca
[test_ca]
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
[root]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[localhost]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost,IP:127.0.0.1
[wrong_name]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:gateway.invalid
CNF
: > "$work/index.txt"
echo 1000 > "$work/serial"

# sign <name> <subject> <extensions> <issuer name, or "self">
sign() {
  openssl ecparam -name prime256v1 -genkey -noout -out "$1.key"
  openssl req -new -key "$1.key" -subj "$2" -out "$work/$1.csr"
  if [ "$4" = self ]; then
    openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$1.key" -in "$work/$1.csr" \
      -startdate "$start" -enddate "$end" -extensions "$3" -notext -out "$1.pem"
  else
    openssl ca -batch -config "$work/ca.cnf" -cert "$4.pem" -keyfile "$4.key" \
      -in "$work/$1.csr" -startdate "$start" -enddate "$end" -extensions "$3" -notext \
      -out "$1.pem"
  fi
}
sign test-ca "/CN=VelmorinCharts Test CA" root self
sign server "/CN=localhost" localhost test-ca
sign wrong-name "/CN=gateway.invalid" wrong_name test-ca
sign self-signed "/CN=localhost" localhost self
# Nothing signs with the test CA after this: its key is not kept.
rm -f test-ca.key
