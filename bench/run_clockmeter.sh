#!/usr/bin/env bash
# The running clocks measured from outside by clockmeter, all in the same run and at the same time,
# each on its own private Xvfb, all at 240 px: the Linux build, the same under wall-clock steps,
# xclock and buici-clock as peers, the bare Qt baseline and the Windows build under wine. Prints
# one table; the JSON, logs and screenshots stay in OUT.
#
#   bench/run_clockmeter.sh [--seconds N] [--out DIR] [--no-wine]
#
# clockmeter is an outside tool: give its path in CLOCKMETER or put it on the PATH. Displays are
# taken from SKINCLOCK_DISPLAYS (FIRST-LAST), as ./dev does.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_MEASURED=60
OUT="$ROOT/build/bench-results"
WITH_WINE=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_MEASURED=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --no-wine) WITH_WINE=""; shift ;;
    *) echo "usage: $0 [--seconds N] [--out DIR] [--no-wine]" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/meter_common.sh
. "$ROOT/bench/meter_common.sh"
WIN_BUILD=${WIN_BUILD:-$ROOT/build/bench-win}
FAKETIME=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
mkdir -p "$OUT"
rm -rf "$OUT"/*.json "$OUT"/*.logs "$OUT"/steps

stop_all() {
  [ -z "${STEPPER:-}" ] || kill "$STEPPER" 2>/dev/null || true
  [ -z "$DBUS_PID" ] || kill "$DBUS_PID" 2>/dev/null || true
}
trap stop_all EXIT
start_session_bus "$OUT"

pids=()
slot=0
meter() {  # meter NAME command...   (in the background, on the next free displays of the range)
  local name=$1
  shift
  local base=$((FIRST_DISPLAY + 3 * slot))
  slot=$((slot + 1))
  "$CLOCKMETER" --seconds "$SECONDS_MEASURED" --display-base "$base" --label "$name" --no-verify \
    ${WINDOW_NAME:+--name "$WINDOW_NAME"} \
    --json "$OUT/$name.json" --png "$OUT/$name.png" --quiet -- "$@" \
    >"$OUT/$name.out" 2>&1 &
  pids+=($!)
}

# Per process and thread, inside the measured stretch (the clocks need a few seconds to appear).
SAMPLE_START=12
SAMPLE_SECONDS=$(( SECONDS_MEASURED > 20 ? SECONDS_MEASURED - 10 : 5 ))
sample() {  # sample NAME selector...
  local name=$1
  shift
  python3 "$ROOT/bench/proc_wakeups.py" "$@" --start "$SAMPLE_START" --seconds "$SAMPLE_SECONDS" \
    --title "$name" >"$OUT/$name.wakeups.md" 2>&1 &
  pids+=($!)
}

# The wall clock stepped under a copy of the clock (its own executable, so the samplers keep the
# two apart): whole hours and days forward and back, every 15 s, as a time service or a user
# setting the clock would. Only that process sees the stepped time.
mkdir -p "$OUT/steps"
cp "$LINUX_BUILD/skinclock" "$OUT/steps/skinclock"
cp -r "$LINUX_BUILD/Theme" "$OUT/steps/Theme"
echo "+0" >"$OUT/steps/offset"
(
  for offset in +3600 -86400 +0 +7200 -3600 +0; do
    sleep 15
    echo "$offset" >"$OUT/steps/offset.new" && mv "$OUT/steps/offset.new" "$OUT/steps/offset"
  done
  while true; do sleep 3600; done
) &
STEPPER=$!

meter skinclock "$LINUX_BUILD/skinclock"
sample skinclock --exe "$LINUX_BUILD/skinclock"
meter skinclock-steps env LD_PRELOAD="$FAKETIME" FAKETIME_TIMESTAMP_FILE="$OUT/steps/offset" \
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 "$OUT/steps/skinclock"
meter xclock xclock -render -update 1 -geometry 240x240
meter buici-clock buici-clock -geometry 240x240
meter qt-baseline "$LINUX_BUILD/bench/qt_baseline"
if [ -n "$WITH_WINE" ]; then
  # A prefix of its own, so the wineserver and its services start inside clockmeter's tree.
  export WINEPREFIX="$WIN_BUILD/wineprefix-meter" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] || DISPLAY= wineboot -i </dev/null >/dev/null 2>&1 || true
  # Explorer's notification balloon is a window of the same process tree: name the clock's.
  WINDOW_NAME=skinclock meter skinclock-wine wine "$WIN_BUILD/skinclock.exe"
  sample skinclock-wine --env "WINEPREFIX=$WINEPREFIX"
fi
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || { tail -n 5 "$OUT"/*.out >&2; exit 1; }

names=(skinclock skinclock-steps xclock buici-clock qt-baseline)
[ -z "$WITH_WINE" ] || names+=(skinclock-wine)
echo "clockmeter, ${SECONDS_MEASURED} s each, all at once on $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
# The X server's CPU is taken net of an idle one: the baseline's server, which holds a window that
# never redraws, under the same outside measurement.
python3 - "$OUT" "${names[@]}" <<'PY'
import json, sys
out, names = sys.argv[1], sys.argv[2:]
runs = {n: json.load(open(f"{out}/{n}.json")) for n in names}
idle = runs["qt-baseline"]
idle_rate = idle["xserver"]["cpu_ms"] / idle["seconds"]
print("\n| program | size | redraws/s | phase after the second, median / p95 ms | skipped / doubled s "
      "| client CPU ms per redraw | client + X server | context switches/s | peak RSS MB |")
print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
for n in names:
    d = runs[n]
    if d.get("status") != "ok":
        print(f"| {n} | - | clockmeter: {d.get('status')} | | | | | | |")
        continue
    r = d["redraws"]
    size = "%dx%d" % (d["window"]["width"], d["window"]["height"]) if d.get("window") else "-"
    count = r["count"]
    if n == "qt-baseline" or count == 0:
        print(f"| {n} | {size} | - | - | - | - | - | {d['ctx_switches']['per_s']:.2f} | "
              f"{d['memory']['rss_peak_mb']:.1f} |")
        continue
    server = max(0.0, d["xserver"]["cpu_ms"] - idle_rate * d["seconds"])
    client = d["cpu"]["ms"] / count
    print(f"| {n} | {size} | {r['per_s']:.3f} | {r['phase_ms']['median']:.2f} / {r['phase_ms']['p95']:.2f} | "
          f"{r['skipped_seconds']} / {r['double_redraws']} | {client:.3f} | "
          f"{client + server / count:.3f} | {d['ctx_switches']['per_s']:.2f} | "
          f"{d['memory']['rss_peak_mb']:.1f} |")
print(f"\nidle X server: {idle_rate:.3f} ms of CPU a second")
# By process where a tree holds more than the clock (wine's services and server).
for n in names:
    d = runs[n]
    procs = d.get("processes") or []
    if d.get("status") != "ok":
        continue
    if len(procs) < 2:
        continue
    redraws = max(1, d["redraws"]["count"])
    print(f"\n{n}: CPU by process ({d['seconds']} s, {redraws} redraws):")
    print("| process | CPU ms | CPU ms/redraw | peak RSS MB |")
    print("|---|---:|---:|---:|")
    for p in sorted(procs, key=lambda p: -p.get("cpu_ms", 0)):
        print(f"| {p['comm']} | {p['cpu_ms']:.1f} | {p['cpu_ms'] / redraws:.3f} | {p.get('hwm_kb', 0) / 1024:.1f} |")
PY
cat "$OUT"/*.wakeups.md
