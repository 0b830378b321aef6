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

/usr/bin/python3 "$ROOT/bench/clock_table.py" "$OUT" "$ROUNDS" linux "${labels[@]}"
