#!/usr/bin/env bash
# Start-up benchmark of the client against the stand-in site under Xvfb: time from process start to
# the first mapped window, resident memory after 10 s idle and idle CPU, printed by the shared
# startup-meter (min/median/max over the runs).
#   bench/startup_bench.sh [--runs N]
# The client is built with the stand-in site as its origin (build-bench/), like scripts/run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
[ "${1:-}" = "--runs" ] && runs="$2"
port="${ZVR_BENCH_PORT:-8788}"
meter="${ZVR_STARTUP_METER:-../shared/tools/startup-meter}"
[ -x "$meter" ] || meter=/work/shared/tools/startup-meter

scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVR_SITE_ORIGIN="http://127.0.0.1:$port" \
  -DZVR_UPDATE_MANIFEST_ORIGIN="http://127.0.0.1:$port" >/dev/null
cmake --build build-bench --target zentrovia-messenger zentrovia-site >/dev/null

build-bench/tests/zentrovia-site "$port" >/dev/null &
site_pid=$!
trap 'kill $site_pid 2>/dev/null || true' EXIT
sleep 0.3

"$meter" --runs "$runs" --dbus --labels zentrovia-messenger -- "$PWD/build-bench/src/zentrovia-messenger"
