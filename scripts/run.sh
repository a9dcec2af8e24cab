#!/usr/bin/env bash
# Sets up, builds and runs the client against the stand-in site on http://127.0.0.1:8787 (another
# port: ZVR_DEMO_PORT=8790 scripts/run.sh). Demo members: camille, lucas, ines and theo, each with the
# password motdepasse. The browser sign-in ("Se connecter avec Microsoft" or "Google") opens the
# stand-in's own provider page on https://127.0.0.1:<port + 1> (ZVR_DEMO_TLS_PORT), with a
# certificate made for this run alone: the browser asks once to accept it, then offers the members.
#   scripts/run.sh [--offer-update]   --offer-update: the stand-in offers the demo update
# Builds only the demo client and the stand-in site, in build/ (the test command's build, reused when
# it is there). The demo keeps its keyring, preferences and cache in build/demo/, never in the
# user's own folders or keyring.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${ZVR_DEMO_PORT:-8787}"
build_dir=build
demo_dir="$PWD/$build_dir/demo"
# The stand-in keeps its sign-in sessions beside the demo's keyring: "Se souvenir de moi" outlives a
# restart.
site_args=("$port" --sessions "$demo_dir/site-sessions.json")
[ "${1:-}" = "--offer-update" ] && site_args+=(--offer-update)

scripts/setup.sh

# A throw-away certificate for the stand-in's https pages: made now, removed at the end, never kept.
tls_port="${ZVR_DEMO_TLS_PORT:-$((port + 1))}"
tls_dir=$(mktemp -d)
trap 'rm -rf "$tls_dir"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$tls_dir/key.pem" -out "$tls_dir/cert.pem" >/dev/null 2>&1
site_args+=(--https "$tls_port" "$tls_dir/cert.pem" "$tls_dir/key.pem")
if [ ! -f "$build_dir/CMakeCache.txt" ] ||
   ! grep -qx "ZVR_DEMO_PORT:STRING=$port" "$build_dir/CMakeCache.txt"; then
  cmake -S . -B "$build_dir" -G Ninja -DZVR_WERROR=ON -DZVR_DEMO_PORT="$port" >/dev/null
fi
cmake --build "$build_dir" --parallel --target zentrovia-demo zentrovia-site
mkdir -p "$demo_dir/data" "$demo_dir/config" "$demo_dir/cache"

# The stand-in site must be the one answering on the port: wait until it says it listens, and stop
# when it cannot (another program holds the port).
site_log=$(mktemp)
"$build_dir/tests/zentrovia-site" "${site_args[@]}" >"$site_log" 2>&1 &
site_pid=$!
trap 'kill "$site_pid" 2>/dev/null || true; rm -rf "$site_log" "$tls_dir"' EXIT
for _ in $(seq 1 100); do
  grep -q "stand-in site on" "$site_log" && break
  if ! kill -0 "$site_pid" 2>/dev/null; then
    cat "$site_log" >&2
    echo "scripts/run.sh: the stand-in site cannot listen on 127.0.0.1:$port or $tls_port (is another program using it?)." >&2
    echo "scripts/run.sh: choose other ports, for example: ZVR_DEMO_PORT=8790 scripts/run.sh" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q "stand-in site on" "$site_log"; then
  echo "scripts/run.sh: the stand-in site did not start on 127.0.0.1:$port." >&2
  exit 1
fi

# The login cookies live in protected storage: a session bus and a keyring of the demo's own, in
# build/demo/ with the demo's preferences and cache, so that nothing of the user's is read or
# written (the keyring is made at the first run and unlocked again at the next ones). The runtime
# folder is private too, so that the demo's keyring daemon never meets the user's; the display and
# sound servers of the user's session stay reachable.
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'kill "$site_pid" 2>/dev/null || true; rm -rf "$site_log" "$runtime_dir" "$tls_dir"' EXIT
user_runtime="${XDG_RUNTIME_DIR:-}"
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] && [ -n "$user_runtime" ]; then
  export WAYLAND_DISPLAY="$user_runtime/$WAYLAND_DISPLAY"
fi
if [ -z "${PULSE_SERVER:-}" ] && [ -S "$user_runtime/pulse/native" ]; then
  export PULSE_SERVER="unix:$user_runtime/pulse/native"
fi
XDG_DATA_HOME="$demo_dir/data" XDG_CONFIG_HOME="$demo_dir/config" XDG_CACHE_HOME="$demo_dir/cache" \
  XDG_RUNTIME_DIR="$runtime_dir" ZVR_DEMO_CLIENT="$PWD/$build_dir/src/zentrovia-demo" \
  dbus-run-session -- bash -c '
    printf %s zentrovia-demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$ZVR_DEMO_CLIENT"'
