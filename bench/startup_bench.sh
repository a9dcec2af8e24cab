#!/usr/bin/env bash
# Start-up benchmark of the client against the stand-in site under Xvfb:
#  1. signed out: time from process start to the first mapped window, resident memory after 10 s idle
#     and idle CPU, printed by the shared startup-meter (min/median/max over the runs), beside a bare
#     Qt Quick window in the same runs, interleaved, and each median as its ratio to the bare one's;
#  2. signed in, a member with 20 cached servers: time from launch to the first frame whose server
#     rail shows them, the objects that frame is made of, the memory 10 s later, the CPU of the 20 s
#     after that, the connections the site accepted by then and the CPU of 20 s more with the window
#     in the background (hub_startup_bench, the client's own start-up over a stand-in site on its
#     own thread), once with the stand-in answering at once and once with every reply held back
#     300 ms (a real site's round trip), beside a bare Qt Quick window (bare-quick-window) measured
#     the same way in the same run, runs interleaved; each median also as its ratio to the bare
#     window's.
#   bench/startup_bench.sh [--runs N]
# The client is built with the stand-in site as its origin (build-bench/), like scripts/run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
[ "${1:-}" = "--runs" ] && runs="$2"
port="${ZVR_BENCH_PORT:-8788}"
meter="${ZVR_STARTUP_METER:-../shared/tools/startup-meter}"
if [ ! -x "$meter" ]; then
  echo "bench/startup_bench.sh: no startup-meter at $meter (set ZVR_STARTUP_METER)" >&2
  exit 1
fi

scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVR_SITE_ORIGIN="http://127.0.0.1:$port" \
  -DZVR_UPDATE_MANIFEST_ORIGIN="http://127.0.0.1:$port" >/dev/null
cmake --build build-bench --parallel 4 --target zentrovia-messenger zentrovia-site hub_startup_bench bare-quick-window >/dev/null

build-bench/tests/zentrovia-site "$port" >/dev/null &
site_pid=$!
work="$(mktemp -d)"
trap 'kill $site_pid 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 0.3

signed_out="$work/signed-out"
"$meter" --runs "$runs" --dbus --labels zentrovia-messenger,bare-quick-window -- \
  "$PWD/build-bench/src/zentrovia-messenger" --- "$PWD/build-bench/bench/bare-quick-window" | tee "$signed_out"
# Each of the client's medians beside the bare window's of the same run.
awk '$2 ~ /^min=/ && $NF ~ /^label=/ { split($3, m, "="); med[$1 " " $NF] = m[2] }
     END { for (key in med) { split(key, k, " "); floor = k[1] " label=bare-quick-window";
             if (k[2] == "label=zentrovia-messenger" && (floor in med) && med[floor] > 0)
               printf "%s ratio_to_floor=%.2f\n", key, med[key] / med[floor] } }' "$signed_out" | sort

# ---- 2. signed in with 20 cached servers, beside a bare Qt Quick window ----
hub_port=$((port + 1))
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/cache"
QT_QPA_PLATFORM=offscreen build-bench/bench/hub_startup_bench seed "$work/cache" "$hub_port" >/dev/null
unset QT_QPA_PLATFORM
measure() { # label command...: one run in a fresh Xvfb; the launch time is taken right before exec
  local label=$1; shift
  xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'exec "$@" "$(date +%s%N)"' sh "$@" 2>/dev/null |
    sed -n "s/^\(first_frame_ms\|rss_kib\|uss_kib\|idle_cpu_ms\|background_idle_cpu_ms\|site_connections\|objects_at_start\|items_at_start\|elevation_effects\)=/$label \1 /p"
}
results="$work/results"
for run in $(seq "$runs"); do
  cp -r "$work/cache" "$work/run-cache"
  measure hub-20-servers "$PWD/build-bench/bench/hub_startup_bench" run "$work/run-cache" "$hub_port" >>"$results"
  rm -rf "$work/run-cache"
  cp -r "$work/cache" "$work/run-cache"
  ZVR_BENCH_HOLD_MS=300 measure hub-20-servers-site-300ms "$PWD/build-bench/bench/hub_startup_bench" run \
    "$work/run-cache" "$hub_port" >>"$results"
  rm -rf "$work/run-cache"
  measure bare-quick-window "$PWD/build-bench/bench/bare-quick-window" >>"$results"
done
echo "# signed in, 20 cached servers: first frame showing them, memory 10 s later, CPU over the next 20 s,"
echo "# connections the site accepted by then (runs=$runs)"
awk '{ key = $2 " label=" $1; v[key] = v[key] " " $3; metric[key] = $2; label[key] = $1 }
     END { for (key in v) { n = split(substr(v[key], 2), a, " "); asort(a);
             med[key] = a[int((n + 1) / 2)];
             printf "%s min=%s median=%s max=%s n=%d\n", key, a[1], med[key], a[n], n }
           for (key in v) { floor = metric[key] " label=bare-quick-window";
             if (label[key] != "bare-quick-window" && (floor in med) && med[floor] > 0)
               printf "%s ratio_to_floor=%.2f\n", key, med[key] / med[floor] } }' \
  "$results" | sort
