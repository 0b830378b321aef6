#!/usr/bin/env bash
# The Linux clock beside xclock -render at the same geometry, for the Classic skin scaled to each
# size, in interleaved rounds: every round measures every size once, the two clocks at the same
# time, each on its own private Xvfb large enough for the largest face. Prints one table of the
# medians over the rounds, the ratios to xclock among them; the JSON stays in OUT.
#
#   bench/run_size_sweep.sh [--seconds N] [--rounds R] [--sizes "120 240 ..."] [--out DIR]
#
# clockmeter is an outside tool: give its path in CLOCKMETER or put it on the PATH. Displays are
# taken from SKINCLOCK_DISPLAYS (FIRST-LAST), as ./dev does.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_MEASURED=60
ROUNDS=3
SIZES="120 240 480 960 1920"
OUT="$ROOT/build/bench-sweep"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_MEASURED=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --sizes) SIZES=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--rounds R] [--sizes \"120 240 ...\"] [--out DIR]" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/meter_common.sh
. "$ROOT/bench/meter_common.sh"
# shellcheck source=bench/scaled_skin.sh
. "$ROOT/bench/scaled_skin.sh"
largest=0
for size in $SIZES; do [ "$size" -le "$largest" ] || largest=$size; done
SCREEN="$((largest + 80))x$((largest + 80))x24"
mkdir -p "$OUT"
rm -rf "$OUT"/r*-*.json "$OUT"/clocks

# A copy of the clock per size beside a Theme holding only Classic scaled to that size, and a home
# of its own with no skins, so the clock starts with it.
for size in $SIZES; do
  dir="$OUT/clocks/$size"
  mkdir -p "$dir/Theme/Classic" "$dir/home"
  cp "$LINUX_BUILD/skinclock" "$dir/skinclock"
  scale_classic "$size" "$dir/Theme/Classic"
done

trap '[ -z "$DBUS_PID" ] || kill "$DBUS_PID" 2>/dev/null || true' EXIT
start_session_bus "$OUT"

for round in $(seq 1 "$ROUNDS"); do
  for size in $SIZES; do
    echo "round $round, $size px" >&2
    dir="$OUT/clocks/$size"
    HOME="$dir/home" XDG_DATA_HOME="$dir/home" "$CLOCKMETER" --seconds "$SECONDS_MEASURED" \
      --screen "$SCREEN" --display-base "$FIRST_DISPLAY" --label "skinclock-$size" --no-verify \
      --json "$OUT/r$round-skinclock-$size.json" --quiet -- "$dir/skinclock" \
      >"$OUT/r$round-skinclock-$size.out" 2>&1 &
    ours=$!
    "$CLOCKMETER" --seconds "$SECONDS_MEASURED" --screen "$SCREEN" \
      --display-base "$((FIRST_DISPLAY + 3))" --label "xclock-$size" --no-verify \
      --json "$OUT/r$round-xclock-$size.json" --quiet -- \
      xclock -render -update 1 -geometry "${size}x${size}" >"$OUT/r$round-xclock-$size.out" 2>&1 &
    theirs=$!
    wait "$ours" || tail -n 5 "$OUT/r$round-skinclock-$size.out" >&2
    wait "$theirs" || tail -n 5 "$OUT/r$round-xclock-$size.out" >&2
  done
done

/usr/bin/python3 - "$OUT" "$ROUNDS" $SIZES <<'PY'
import json, os, statistics, sys
out, rounds, sizes = sys.argv[1], int(sys.argv[2]), [int(s) for s in sys.argv[3:]]
def load(name):
    path = f"{out}/{name}.json"
    if not os.path.exists(path):
        return None
    d = json.load(open(path))
    return d if d.get("status") == "ok" and d["redraws"]["count"] > 0 else None
def per_redraw(d):
    return (d["cpu"]["ms"] + d["xserver"]["cpu_ms"]) / d["redraws"]["count"]
med = statistics.median
print(f"\nclockmeter, {rounds} interleaved rounds, Classic scaled, xclock -render at the same geometry")
print("\n| px | client+X ÷ xclock (per round) | client+X ms/redraw ours / xclock | phase median / p95 ms "
      "| skipped s | wake-ups/s ours / xclock | peak RSS MB ours / xclock |")
print("|---:|---|---:|---:|---:|---:|---:|")
for size in sizes:
    ours = [load(f"r{r}-skinclock-{size}") for r in range(1, rounds + 1)]
    theirs = [load(f"r{r}-xclock-{size}") for r in range(1, rounds + 1)]
    pairs = [(a, b) for a, b in zip(ours, theirs) if a and b]
    if not pairs:
        print(f"| {size} | no complete round | | | | | |")
        continue
    ratios = [per_redraw(a) / per_redraw(b) for a, b in pairs]
    a_all = [a for a, _ in pairs]
    b_all = [b for _, b in pairs]
    print(f"| {size} | {' '.join('%.2f' % r for r in ratios)} (median {med(ratios):.2f}) "
          f"| {med(per_redraw(a) for a in a_all):.3f} / {med(per_redraw(b) for b in b_all):.3f} "
          f"| {med(a['redraws']['phase_ms']['median'] for a in a_all):.2f} / "
          f"{med(a['redraws']['phase_ms']['p95'] for a in a_all):.2f} "
          f"| {max(a['redraws']['skipped_seconds'] for a in a_all)} "
          f"| {med(a['ctx_switches']['per_s'] for a in a_all):.2f} / "
          f"{med(b['ctx_switches']['per_s'] for b in b_all):.2f} "
          f"| {max(a['memory']['rss_peak_mb'] for a in a_all):.1f} / "
          f"{max(b['memory']['rss_peak_mb'] for b in b_all):.1f} |")
PY
