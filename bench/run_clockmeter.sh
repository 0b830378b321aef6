#!/usr/bin/env bash
# The running clocks measured from outside by clockmeter, all in the same run and at the same time,
# each on its own private Xvfb: the Linux build, xclock as the peer, the bare Qt baseline and the
# Windows build under wine. Prints one table; the JSON, logs and screenshots stay in OUT.
#
#   bench/run_clockmeter.sh [--seconds N] [--out DIR] [--no-wine]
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
CLOCKMETER=${CLOCKMETER:-$ROOT/../shared/tools/clockmeter}
LINUX_BUILD=${LINUX_BUILD:-$ROOT/build/bench-linux}
WIN_BUILD=${WIN_BUILD:-$ROOT/build/bench-win}
mkdir -p "$OUT"
rm -rf "$OUT"/*.json "$OUT"/*.logs

pids=()
meter() {  # meter NAME DISPLAY_BASE command...   (in the background)
  local name=$1 base=$2
  shift 2
  "$CLOCKMETER" --seconds "$SECONDS_MEASURED" --display-base "$base" --label "$name" \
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

meter skinclock-linux 131 "$LINUX_BUILD/skinclock"
sample skinclock-linux --exe "$LINUX_BUILD/skinclock"
meter xclock 141 xclock -render -update 1
meter qt-baseline 151 "$LINUX_BUILD/bench/qt_baseline"
if [ -n "$WITH_WINE" ]; then
  # A prefix of its own, so the wineserver and its services start inside clockmeter's tree.
  export WINEPREFIX="$WIN_BUILD/wineprefix-meter" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] || DISPLAY= wineboot -i </dev/null >/dev/null 2>&1 || true
  # Explorer's notification balloon is a window of the same process tree: name the clock's.
  WINDOW_NAME=skinclock meter skinclock-wine 161 wine "$WIN_BUILD/skinclock.exe"
  sample skinclock-wine --env "WINEPREFIX=$WINEPREFIX"
fi
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || { tail -n 5 "$OUT"/*.out >&2; exit 1; }

jsons=("$OUT/skinclock-linux.json" "$OUT/xclock.json" "$OUT/qt-baseline.json")
[ -z "$WITH_WINE" ] || jsons+=("$OUT/skinclock-wine.json")
echo "clockmeter, ${SECONDS_MEASURED} s each, all four at once on $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
"$CLOCKMETER" --compare "${jsons[@]}" --markdown
# clockmeter's CPU by process, and the samplers' context switches by process and thread: under
# wine, winedevice and the server are wine's, not the clock's.
python3 - "${jsons[@]}" <<'PY'
import json, sys
for path in sys.argv[1:]:
    d = json.load(open(path))
    procs = d.get("processes") or []
    if len(procs) < 2:
        continue
    redraws = max(1, d["redraws"]["count"])
    print(f"\n{d['label']}: CPU by process ({d['seconds']} s, {redraws} redraws, clockmeter):")
    print("| process | CPU ms | CPU ms/redraw | peak RSS MB |")
    print("|---|---:|---:|---:|")
    for p in sorted(procs, key=lambda p: -p.get("cpu_ms", 0)):
        print(f"| {p['comm']} | {p['cpu_ms']:.1f} | {p['cpu_ms'] / redraws:.3f} | {p.get('hwm_kb', 0) / 1024:.1f} |")
PY
cat "$OUT"/*.wakeups.md
