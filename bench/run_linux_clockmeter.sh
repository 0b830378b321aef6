#!/usr/bin/env bash
# Linux clocks measured from outside by clockmeter, side by side in one run: each LABEL=EXE:SIZE
# runs EXE from a folder of its own whose Theme holds only the Classic skin scaled to SIZE px, with
# a home of its own, on an Xvfb of its own large enough for the face. Prints one row per clock and
# per round, the medians by label, and each later build against the first of its size (labels
# BASE-SIZE), as ./dev bench does for the build before a change.
#
#   bench/run_linux_clockmeter.sh [--seconds N] [--rounds R] [--out DIR] LABEL=EXE:SIZE...
#
# clockmeter comes from CLOCKMETER or the PATH; displays from SKINCLOCK_DISPLAYS (FIRST-LAST).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_MEASURED=60
ROUNDS=3
OUT="$ROOT/build/bench-linux-clocks"
usage() { echo "usage: $0 [--seconds N] [--rounds R] [--out DIR] LABEL=EXE:SIZE..." >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_MEASURED=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || usage
# shellcheck source=bench/meter_common.sh
. "$ROOT/bench/meter_common.sh"
# shellcheck source=bench/scaled_skin.sh
. "$ROOT/bench/scaled_skin.sh"
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

labels=()
declare -A screens=()
for entry in "$@"; do
  label=${entry%%=*}
  IFS=: read -r exe size <<<"${entry#*=}"
  folder="$OUT/$label"
  rm -rf "$folder"
  mkdir -p "$folder/Theme" "$folder/home"
  cp "$exe" "$folder/skinclock"
  scale_classic "$size" "$folder/Theme/Classic"
  screens[$label]="$((size + 80))x$((size + 80))x24"
  labels+=("$label")
done

trap '[ -z "$DBUS_PID" ] || kill "$DBUS_PID" 2>/dev/null || true' EXIT
start_session_bus "$OUT"

for round in $(seq 1 "$ROUNDS"); do
  echo "round $round" >&2
  pids=()
  slot=0
  for label in "${labels[@]}"; do
    folder="$OUT/$label"
    HOME="$folder/home" XDG_DATA_HOME="$folder/home" "$CLOCKMETER" --seconds "$SECONDS_MEASURED" \
      --screen "${screens[$label]}" --display-base "$((FIRST_DISPLAY + 3 * slot))" \
      --label "$label" --no-verify --json "$OUT/$label.$round.json" --quiet -- \
      "$folder/skinclock" >"$OUT/$label.$round.out" 2>&1 &
    pids+=($!)
    slot=$((slot + 1))
  done
  status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  [ "$status" -eq 0 ] || { tail -n 5 "$OUT"/*."$round".out >&2; exit 1; }
done

/usr/bin/python3 - "$OUT" "$ROUNDS" "${labels[@]}" <<'PY'
import json, statistics, sys
out, rounds, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
print("| clock | round | size | redraws/s | phase median / p95 ms | skipped / doubled s "
      "| client CPU ms per redraw | client + X server |")
print("|---|---:|---|---:|---:|---:|---:|---:|")
summary = {}
for label in labels:
    for r in range(1, rounds + 1):
        d = json.load(open(f"{out}/{label}.{r}.json"))
        if d.get("status") != "ok":
            print(f"| {label} | {r} | clockmeter: {d.get('status')} | | | | | |")
            continue
        red = d["redraws"]
        n = max(1, red["count"])
        size = "%dx%d" % (d["window"]["width"], d["window"]["height"]) if d.get("window") else "-"
        row = (red["phase_ms"]["median"], red["phase_ms"]["p95"], d["cpu"]["ms"] / n,
               (d["cpu"]["ms"] + d["xserver"]["cpu_ms"]) / n)
        summary.setdefault(label, []).append(row)
        print(f"| {label} | {r} | {size} | {red['per_s']:.3f} | {row[0]:.2f} / {row[1]:.2f} | "
              f"{red['skipped_seconds']} / {red['double_redraws']} | {row[2]:.3f} | {row[3]:.3f} |")
print("\nmedians over the rounds:\n")
print("| clock | phase median ms | phase p95 ms | client CPU ms per redraw | client + X server |")
print("|---|---:|---:|---:|---:|")
medians = {}
for label, rows in summary.items():
    m = [statistics.median(c) for c in zip(*rows)]
    medians[label] = m
    print(f"| {label} | {m[0]:.2f} | {m[1]:.2f} | {m[2]:.3f} | {m[3]:.3f} |")
bases = {}
for label in medians:
    base, _, size = label.rpartition("-")
    if base:
        bases.setdefault(size, []).append(label)
ratios = [(size, group) for size, group in bases.items() if len(group) > 1]
if ratios:
    print("\nagainst the first clock of each size (phase median, client + X server CPU):\n")
    for size, group in ratios:
        first = medians[group[0]]
        for label in group[1:]:
            m = medians[label]
            print(f"- {label} / {group[0]}: phase x {m[0] / first[0]:.2f}, "
                  f"CPU x {m[3] / first[3]:.2f}")
PY
