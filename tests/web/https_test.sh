#!/usr/bin/env bash
# tournix-pool serve over HTTPS with a self-signed certificate made here: a
# page, a refusal with the headers of every answer, and SIGTERM.
#     https_test.sh TOURNIX_POOL SOURCE_DIR
set -euo pipefail
pool_bin=$1 source=$2
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }

cp -r "$source/demo" "$work/pool"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
"$pool_bin" --dir "$work/pool" serve --listen 127.0.0.1:0 --threads 1 \
  --cert "$work/cert.pem" --key "$work/key.pem" 2>"$work/log" &
server=$!
for _ in $(seq 100); do
  grep -q "serving the pool on" "$work/log" && break
  sleep 0.05
done
url=$(grep -o 'https://127\.0\.0\.1:[0-9]*/' "$work/log") || fail "no address: $(cat "$work/log")"

curl -sk -D "$work/h1" -o "$work/page" "$url" || fail "no answer over HTTPS"
head -1 "$work/h1" | grep -q '^HTTP/1.1 200' || fail "$(head -1 "$work/h1")"
grep -q 'Standings' "$work/page" || fail "not the standings page"
curl -sk -D "$work/h2" -o /dev/null -H 'Host: rebound.example' "$url" || fail "no refusal"
head -1 "$work/h2" | grep -q '^HTTP/1.1 421' || fail "unknown host: $(head -1 "$work/h2")"
for h in 'Content-Security-Policy:' 'X-Content-Type-Options: nosniff' \
  'Referrer-Policy: no-referrer' 'Cache-Control: no-'; do
  grep -qi "^$h" "$work/h1" || fail "the page lacks $h"
  grep -qi "^$h" "$work/h2" || fail "the refusal lacks $h"
done
# Plain HTTP on the HTTPS port gets no page.
if curl -s --max-time 3 "http://${url#https://}" | grep -q Standings; then fail "plain HTTP served"; fi

kill -TERM "$server"
for _ in $(seq 40); do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$server" 2>/dev/null && fail "SIGTERM did not end the server within 2 s"
server=
echo "1 passed, 0 failed"
