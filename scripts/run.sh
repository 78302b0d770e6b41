#!/usr/bin/env bash
# Installs what is needed, builds the client and the local development
# service, starts the service and then the client built to trust it.
# The client's working directory (session folders, "logs") is build/run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

bash scripts/install-deps.sh
# shellcheck source=devservice.sh
source scripts/devservice.sh
start_devservice
build_client

echo
echo "Development service: https://127.0.0.1:$devservice_port/ (log: $devservice_data/server.log)"
echo "Demo account: demo@vorn.local / demo1234; match keys PUB_DEMO200 (public) and PV_DEMO200 (private)"
echo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set), so the client cannot open its window." >&2
  echo "Run it on a virtual display instead:  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

mkdir -p build/run
cd build/run
"$root/$devservice_build/src/vorn-anticheat"
