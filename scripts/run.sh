#!/usr/bin/env bash
# Installs what is needed, builds the client and the local development
# service, starts the service and then the client built to trust it.
# The client's working directory (session folders, "logs") is build/run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

bash scripts/install-deps.sh

data="$root/.devserver"
port=8443
build=build/dev

cmake --preset dev -DVORN_SERVICE_BASE_URL="https://127.0.0.1:$port/"
cmake --build --preset dev -j 2 --target vorn-devserver

# The service makes its own CA on first start; the client is then built to trust it.
mkdir -p "$data"
"$build/devserver/vorn-devserver" --port "$port" --data "$data" > "$data/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q '^listening on ' "$data/server.log" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { cat "$data/server.log" >&2; echo "the development service did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^listening on ' "$data/server.log" || { echo "the development service did not start" >&2; exit 1; }

cmake --preset dev -DVORN_SERVICE_BASE_URL="https://127.0.0.1:$port/" -DVORN_SERVICE_CA_FILE="$data/tls/ca.pem"
cmake --build --preset dev -j 2 --target vorn-anticheat

echo
echo "Development service: https://127.0.0.1:$port/ (log: $data/server.log)"
echo "Demo account: demo@vorn.local / demo1234"
echo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set), so the client cannot open its window." >&2
  echo "Run it on a virtual display instead:  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

mkdir -p build/run
cd build/run
"$root/$build/src/vorn-anticheat"
