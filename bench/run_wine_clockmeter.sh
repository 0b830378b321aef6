#!/usr/bin/env bash
# Windows clocks under wine measured from outside by clockmeter, side by side in one run: each
# LABEL=EXE:SKIN runs EXE from a folder of its own whose Theme holds only SKIN (so the skin's
# dial sets the size), with a wine prefix of its own (so its wineserver counts in its own tree).
# SKIN is a skin of the Theme beside EXE, or a skin folder's path. Prints one row per clock and
# per round, then the medians by label, and each later clock against the first of its size
# (labels BASE-SIZE: the reference first). LABEL=EXE:SKIN:steps runs that clock under faketime
# with its wall clock stepped whole hours and a day, forward and back, every 15 s, round and round
# (only its own processes see the stepped time).
#
#   bench/run_wine_clockmeter.sh [--seconds N] [--rounds R] [--out DIR] LABEL=EXE:SKIN[:steps]...
#
# clockmeter comes from CLOCKMETER or the PATH; displays from SKINCLOCK_DISPLAYS (FIRST-LAST).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_MEASURED=60
ROUNDS=3
OUT="$ROOT/build/bench-wine"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_MEASURED=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --*) echo "usage: $0 [--seconds N] [--rounds R] [--out DIR] LABEL=EXE:SKIN..." >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--seconds N] [--rounds R] [--out DIR] LABEL=EXE:SKIN..." >&2; exit 2; }
CLOCKMETER=${CLOCKMETER:-$(command -v clockmeter || true)}
[ -n "$CLOCKMETER" ] && [ -x "$CLOCKMETER" ] || { echo "clockmeter not found: set CLOCKMETER" >&2; exit 2; }
DISPLAYS=${SKINCLOCK_DISPLAYS:-90-140}
FIRST_DISPLAY=${DISPLAYS%-*}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
FAKETIME=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
STEPPERS=()
stop_steppers() { for pid in "${STEPPERS[@]}"; do kill "$pid" 2>/dev/null || true; done; STEPPERS=(); }
trap stop_steppers EXIT

# One prefix made once and copied for each clock: wineboot takes far longer than a copy.
TEMPLATE="$OUT/prefix-template"
[ -f "$TEMPLATE/system.reg" ] || WINEPREFIX="$TEMPLATE" DISPLAY= wineboot -i </dev/null >/dev/null 2>&1 || true
WINEPREFIX="$TEMPLATE" wineserver -w 2>/dev/null || true

labels=()
declare -A stepped=()
for entry in "$@"; do
  label=${entry%%=*}
  IFS=: read -r exe skin mode <<<"${entry#*=}"
  [ "${mode:-}" != steps ] || stepped[$label]=1
  folder="$OUT/$label"
  rm -rf "$folder"
  mkdir -p "$folder/Theme"
  cp "$exe" "$folder/skinclock.exe"
  case "$skin" in
    */*) cp -r "$skin" "$folder/Theme/$(basename "$skin")" ;;
    *) cp -r "$(dirname "$exe")/Theme/$skin" "$folder/Theme/$skin" ;;
  esac
  cp -a "$TEMPLATE" "$folder/prefix"
  labels+=("$label")
done

for round in $(seq 1 "$ROUNDS"); do
  pids=()
  slot=0
  for label in "${labels[@]}"; do
    base=$((FIRST_DISPLAY + 3 * slot))
    slot=$((slot + 1))
    clock=(wine "$OUT/$label/skinclock.exe")
    if [ -n "${stepped[$label]:-}" ]; then
      offset="$OUT/$label/offset"
      echo "+0" >"$offset"
      (
        while true; do
          for step in +3600 -86400 +0 +7200 -3600 +0; do
            sleep 15
            echo "$step" >"$offset.new" && mv "$offset.new" "$offset"
          done
        done
      ) &
      STEPPERS+=($!)
      clock=(env LD_PRELOAD="$FAKETIME" FAKETIME_TIMESTAMP_FILE="$offset" FAKETIME_NO_CACHE=1
             FAKETIME_DONT_FAKE_MONOTONIC=1 "${clock[@]}")
    fi
    WINEPREFIX="$OUT/$label/prefix" "$CLOCKMETER" --seconds "$SECONDS_MEASURED" \
      --display-base "$base" --label "$label" --no-verify --name skinclock \
      --json "$OUT/$label.$round.json" --png "$OUT/$label.$round.png" --quiet \
      -- "${clock[@]}" >"$OUT/$label.$round.out" 2>&1 &
    pids+=($!)
  done
  status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  stop_steppers
  [ "$status" -eq 0 ] || { tail -n 5 "$OUT"/*."$round".out >&2; exit 1; }
done

echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
/usr/bin/python3 - "$OUT" "$ROUNDS" "${labels[@]}" <<'PY'
import json, statistics, sys
out, rounds, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
print("| clock | round | size | redraws/s | phase median / p95 ms | skipped / doubled s "
      "| exe + wineserver CPU ms per redraw | Xvfb | exe + wineserver + Xvfb | all of the tree |")
print("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|")
summary, misses = {}, {}
for label in labels:
    for r in range(1, rounds + 1):
        d = json.load(open(f"{out}/{label}.{r}.json"))
        if d.get("status") != "ok":
            print(f"| {label} | {r} | clockmeter: {d.get('status')} | | | | | | | |")
            continue
        red = d["redraws"]
        n = max(1, red["count"])
        procs = d.get("processes") or []
        ours = sum(p["cpu_ms"] for p in procs
                   if p["comm"].startswith("skinclock") or p["comm"].startswith("wineserver"))
        size = "%dx%d" % (d["window"]["width"], d["window"]["height"]) if d.get("window") else "-"
        x = d["xserver"]["cpu_ms"] / n
        row = (red["phase_ms"]["median"], red["phase_ms"]["p95"], ours / n, x, ours / n + x,
               d["cpu"]["ms"] / n)
        summary.setdefault(label, []).append(row)
        skipped, doubled = misses.get(label, (0, 0))
        misses[label] = (skipped + red["skipped_seconds"], doubled + red["double_redraws"])
        print(f"| {label} | {r} | {size} | {red['per_s']:.3f} | {row[0]:.2f} / {row[1]:.2f} | "
              f"{red['skipped_seconds']} / {red['double_redraws']} | {row[2]:.3f} | {row[3]:.3f} | "
              f"{row[4]:.3f} | {row[5]:.3f} |")
print("\nmedians over the rounds (skipped / doubled: all rounds):\n")
print("| clock | phase median ms | phase p95 ms | skipped / doubled s "
      "| exe + wineserver CPU ms per redraw | Xvfb | exe + wineserver + Xvfb | all of the tree |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
medians = {}
for label, rows in summary.items():
    m = [statistics.median(c) for c in zip(*rows)]
    medians[label] = m
    print(f"| {label} | {m[0]:.2f} | {m[1]:.2f} | {misses[label][0]} / {misses[label][1]} | "
          f"{m[2]:.3f} | {m[3]:.3f} | {m[4]:.3f} | {m[5]:.3f} |")
# Labels BASE-SIZE: each later base against the first at the same size.
bases = {}
for label in medians:
    base, _, size = label.rpartition("-")
    if base:
        bases.setdefault(size, []).append(label)
ratios = [(size, group) for size, group in bases.items() if len(group) > 1]
if ratios:
    print("\nagainst the first clock of each size (phase above it, CPU of exe + wineserver + Xvfb "
          "as a ratio):\n")
    for size, group in ratios:
        first = medians[group[0]]
        for label in group[1:]:
            m = medians[label]
            print(f"- {label} / {group[0]}: phase median {m[0] - first[0]:+.2f} ms, "
                  f"p95 {m[1] - first[1]:+.2f} ms; CPU x {m[4] / first[4]:.2f}")
PY
