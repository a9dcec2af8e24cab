#!/usr/bin/env bash
# Runs build-bench/bench/voice_mesh_bench on a private PulseAudio server, as scripts/test.sh does
# for the tests (default devices that play and record silence; the bench loads its own for each
# member). The floor runs gst-launch-1.0 (gstreamer1.0-tools).
#   bench/voice_mesh_bench.sh [--runs N] [--seconds S] [--sizes 2,4,8]
set -euo pipefail
cd "$(dirname "$0")/.."
# The Release build of the benches (startup_bench.sh makes it too); ZVR_BUILD_DIR names another.
build_dir="${ZVR_BUILD_DIR:-build-bench}"
[ -n "${ZVR_BUILD_DIR:-}" ] || cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --parallel 4 --target voice_mesh_bench >/dev/null
export ZVR_BENCH="$PWD/$build_dir/bench/voice_mesh_bench"
dbus-run-session -- bash -c '
  set -euo pipefail
  export HOME=$(mktemp -d)
  export XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=zvr_default_output" --load="module-null-source source_name=zvr_default_input" \
    >"$XDG_RUNTIME_DIR/pulseaudio.log" 2>&1 &
  pulse=$!
  trap "kill $pulse 2>/dev/null || true; wait $pulse 2>/dev/null || true" EXIT
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl set-default-sink zvr_default_output
  pactl set-default-source zvr_default_input
  # GStreamer scans every plugin the first time it starts in a new home, seconds on a loaded
  # machine: done once here, not inside the first capture the bench times.
  gst-inspect-1.0 >/dev/null 2>&1 || true
  "$ZVR_BENCH" "$@"
' bash "$@"
