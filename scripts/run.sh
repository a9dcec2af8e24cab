#!/usr/bin/env bash
# Sets up, builds and runs the client against the stand-in site on http://127.0.0.1:8787.
# Demo members: camille / motdepasse and lucas / motdepasse.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${ZVR_DEMO_PORT:-8787}"
scripts/setup.sh
cmake -S . -B build-demo -G Ninja -DZVR_SITE_ORIGIN="http://127.0.0.1:$port" -DZVR_LOCAL_DEV_HOST=zentrovia.local
cmake --build build-demo --parallel

build-demo/tests/zentrovia-site "$port" &
site_pid=$!
trap 'kill $site_pid 2>/dev/null || true' EXIT
sleep 0.3
build-demo/src/zentrovia-messenger
