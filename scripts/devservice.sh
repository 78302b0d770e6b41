#!/usr/bin/env bash
# Sourced by run.sh and screenshots.sh: the development service on port 8443
# with its data in .devserver/, and a client built to trust it. Both are built
# in a folder of their own, so that the service's address and CA never reach
# the build the tests use.
#   start_devservice      builds and starts it (stopped again when the shell exits)
#   build_client          configures and builds the client for it
devservice_port=8443
devservice_data="$PWD/.devserver"
devservice_build=build/devservice

start_devservice() {
  # No CA yet: the service makes it on its first start, and the data folder may have been removed since.
  cmake --preset dev -B "$devservice_build" -DVORN_SERVICE_CA_FILE= >/dev/null
  cmake --build "$devservice_build" -j 2 --target vorn-devserver
  mkdir -p "$devservice_data"
  # It makes its own CA on first start; the client is then built to trust that CA.
  "$devservice_build/devserver/vorn-devserver" --port "$devservice_port" --data "$devservice_data" \
    > "$devservice_data/server.log" 2>&1 &
  devservice_pid=$!
  trap 'kill "$devservice_pid" 2>/dev/null || true; wait "$devservice_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    grep -q '^listening on ' "$devservice_data/server.log" 2>/dev/null && return 0
    kill -0 "$devservice_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$devservice_data/server.log" >&2
  echo "the development service did not start" >&2
  return 1
}

build_client() {
  cmake --preset dev -B "$devservice_build" -DVORN_SERVICE_BASE_URL="https://127.0.0.1:$devservice_port/" \
    -DVORN_SERVICE_CA_FILE="$devservice_data/tls/ca.pem" >/dev/null
  cmake --build "$devservice_build" -j 2 --target vorn-anticheat
}
