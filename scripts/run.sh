#!/usr/bin/env bash
# Sets up, builds and runs the client against the stand-in site on http://127.0.0.1:8787.
# Demo members: camille / motdepasse and lucas / motdepasse.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${ZVR_DEMO_PORT:-8787}"
scripts/setup.sh
cmake -S . -B build-demo -G Ninja -DZVR_SITE_ORIGIN="http://127.0.0.1:$port" \
  -DZVR_UPDATE_MANIFEST_ORIGIN="http://127.0.0.1:$port" -DZVR_LOCAL_DEV_HOST=zentrovia.local
cmake --build build-demo --parallel

build-demo/tests/zentrovia-site "$port" &
site_pid=$!
trap 'kill $site_pid 2>/dev/null || true' EXIT
sleep 0.3
# The login cookies live in the system keychain. Without a desktop session (a bare X server, a CI
# box) start a session bus with a keyring of its own for this run.
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  build-demo/src/zentrovia-messenger
else
  dbus-run-session -- bash -c '
    printf %s zentrovia-demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec build-demo/src/zentrovia-messenger'
fi
