#!/usr/bin/env bash
# Start-up benchmark of the client against the stand-in site under Xvfb:
#  1. signed out, the client's own binary: time from process start to the first mapped window (the
#     empty shell window, mapped before the view is made), resident memory after 10 s idle and idle
#     CPU, printed by the shared startup-meter (min/median/max over the runs), beside a bare Qt Quick
#     window in the same runs, interleaved, and each median as its ratio to the bare one's;
#  2. in-process starts (hub_startup_bench) beside a bare Qt Quick window (bare-quick-window)
#     measured the same way in the same run, runs interleaved, each median also as its ratio to the
#     bare window's: signed out, from launch to the first frame whose member bar offers the sign-in
#     ("Se connecter", once the start knows nobody is signed in); signed
#     in as a member with 20 cached servers, from launch to the first frame whose server rail shows
#     them, the objects that frame is made of, the memory 10 s later, the CPU of the 20 s after that,
#     the connections the site accepted by then and the CPU of 20 s more with the window in the
#     background, once with the stand-in answering at once and once with every reply held back
#     300 ms (a real site's round trip).
#   bench/startup_bench.sh [--runs N] [--quick]
# --quick leaves out part 1 and the idle CPU: first frames, objects and memory alone. The scene graph
# is the environment's (QT_QUICK_BACKEND=software for Qt Quick's software one); the load average is
# printed before and after each part.
# The client is built with the stand-in site as its origin (build-bench/), like scripts/run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "usage: bench/startup_bench.sh [--runs N] [--quick]" >&2; exit 2 ;;
  esac
done
load() { echo "# load average: $(cut -d' ' -f1-3 /proc/loadavg) ($1)"; }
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

echo "# scene graph: ${QT_QUICK_BACKEND:-opengl}"
# A ratio needs a floor above 0: an idle floor of 0 ms gives n/a, as the other benches print.
ratios() { # the floor's label: every other label's median beside the floor's of the same metric
  awk -v floor_label="label=$1" '
     $2 ~ /^min=/ && $NF ~ /^label=/ { split($3, m, "="); med[$1 " " $NF] = m[2]; metric[$1 " " $NF] = $1 }
     END { for (key in med) { split(key, k, " "); floor = metric[key] " " floor_label;
             if (k[2] == floor_label || !(floor in med)) continue;
             if (med[floor] > 0) printf "%s ratio_to_floor=%.2f\n", key, med[key] / med[floor];
             else printf "%s ratio_to_floor=n/a\n", key } }' | sort
}
if [ "$quick" = 0 ]; then
  load "signed out, startup-meter"
  signed_out="$work/signed-out"
  meter_env=()
  [ -n "${QT_QUICK_BACKEND:-}" ] && meter_env=(--env "QT_QUICK_BACKEND=$QT_QUICK_BACKEND")
  "$meter" --runs "$runs" --dbus "${meter_env[@]}" --labels zentrovia-messenger,bare-quick-window -- \
    "$PWD/build-bench/src/zentrovia-messenger" --- "$PWD/build-bench/bench/bare-quick-window" | tee "$signed_out"
  ratios bare-quick-window <"$signed_out"
fi

# ---- 2. signed out and signed in with 20 cached servers, beside a bare Qt Quick window ----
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
[ "$quick" = 1 ] && export ZVR_BENCH_NO_IDLE=1
load "in-process starts"
results="$work/results"
for run in $(seq "$runs"); do
  mkdir "$work/run-cache"
  measure signed-out-sign-in-page "$PWD/build-bench/bench/hub_startup_bench" signed-out "$work/run-cache" \
    "$hub_port" >>"$results"
  rm -rf "$work/run-cache"
  cp -r "$work/cache" "$work/run-cache"
  measure hub-20-servers "$PWD/build-bench/bench/hub_startup_bench" run "$work/run-cache" "$hub_port" >>"$results"
  rm -rf "$work/run-cache"
  cp -r "$work/cache" "$work/run-cache"
  ZVR_BENCH_HOLD_MS=300 measure hub-20-servers-site-300ms "$PWD/build-bench/bench/hub_startup_bench" run \
    "$work/run-cache" "$hub_port" >>"$results"
  rm -rf "$work/run-cache"
  measure bare-quick-window "$PWD/build-bench/bench/bare-quick-window" >>"$results"
done
echo "# signed out: first frame offering the sign-in; signed in, 20 cached servers: first frame"
echo "# showing them; memory 10 s later, CPU over the next 20 s, connections the site accepted by then"
echo "# (runs=$runs)"
awk '{ key = $2 " label=" $1; v[key] = v[key] " " $3 }
     END { for (key in v) { n = split(substr(v[key], 2), a, " "); asort(a);
             printf "%s min=%s median=%s max=%s n=%d\n", key, a[1], a[int((n + 1) / 2)], a[n], n } }' \
  "$results" | sort | tee "$work/summary"
ratios bare-quick-window <"$work/summary"
load "end"
