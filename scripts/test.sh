#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   scripts/test.sh             warnings as errors, everything built, build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer, only the tests built,
#                               build-asan/
# Arguments after those (or after --) go to ctest, e.g. `scripts/test.sh -R cache --repeat until-fail:5`.
# The suite runs in a private D-Bus session with an unlocked gnome-keyring of its own, so the real
# protected storage is exercised without touching the user's keyring, and with a PulseAudio server of
# its own, so that real audio crosses the voice tests without reaching the machine's devices. The
# temporary folders it makes are removed afterwards. Compiles go through ccache when it is installed
# (scripts/setup.sh installs it), so a later run, in this clone or another, compiles only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
extra=()
targets=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build_dir=build-asan
  # The tools, benchmarks and programs are built once, in build/; here only what the suite runs.
  # Line tables are enough for the sanitizers' reports and keep the folder small enough for an ordinary disk.
  extra=(-DZVR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZVR_BUILD_BENCH=OFF)
  targets=(--target zvr_tests)
fi
[ "${1:-}" = "--" ] && shift
ctest_args=("$@")

scripts/setup.sh

# The WordPress-facing tests run against a real WordPress, started once for this run while the
# build runs and stopped (by pid) whatever happens. The session's home and runtime folders go too.
wp_dir="$(mktemp -d -u "${TMPDIR:-/tmp}/zvr-wordpress.XXXXXX")"
session_home=$(mktemp -d)
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
# What the start says goes to a file, shown whole if it fails (in the middle of the build's output it
# would be lost).
wp_log="$runtime_dir/wordpress-start.log"
tests/wordpress/wordpress.sh start "$wp_dir" >/dev/null 2>"$wp_log" &
wp_start=$!
trap 'wait "$wp_start" 2>/dev/null || true; tests/wordpress/wordpress.sh stop "$wp_dir"; rm -rf "$session_home" "$runtime_dir"' EXIT
trap 'exit 130' INT TERM

cmake -S . -B "$build_dir" -G Ninja -DZVR_WERROR=ON "${extra[@]}"
cmake --build "$build_dir" --parallel "${targets[@]}"

wait "$wp_start" || { cat "$wp_log" >&2; echo "The real WordPress of the tests did not start." >&2; exit 1; }
set -a
. "$wp_dir/env"
set +a

export ZVR_BUILD_DIR="$PWD/$build_dir"
# A sanitized test program weighs several plain ones: half as many at once, so that the waits of the
# audio and view tests measure the program, not a machine run over.
if [ "$build_dir" = build-asan ]; then
  export ZVR_TEST_JOBS=$(( ($(nproc) + 1) / 2 ))
else
  export ZVR_TEST_JOBS=$(nproc)
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
HOME="$session_home" XDG_RUNTIME_DIR="$runtime_dir" dbus-run-session -- bash -c '
  set -euo pipefail
  printf %s zentrovia-tests | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  export ZVR_REQUIRE_KEYCHAIN=1
  # A private sound server: default devices that play and record silence, and room for the null
  # sinks and pipe sources that the audio tests load for themselves.
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=zvr_default_output" --load="module-null-source source_name=zvr_default_input" \
    >"$XDG_RUNTIME_DIR/pulseaudio.log" 2>&1 &
  pulse=$!
  trap "kill $pulse 2>/dev/null || true; wait $pulse 2>/dev/null || true" EXIT
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl set-default-sink zvr_default_output
  pactl set-default-source zvr_default_input
  export ZVR_REQUIRE_PULSE=1
  # GStreamer scans every plugin the first time it starts in a new home, seconds on a loaded
  # machine: done once here, not by the first process of each test that starts it.
  gst-inspect-1.0 >/dev/null 2>&1 || true
  cd "$ZVR_BUILD_DIR"
  ctest --output-on-failure --parallel "$ZVR_TEST_JOBS" "$@"
' zvr-suite "${ctest_args[@]}"
