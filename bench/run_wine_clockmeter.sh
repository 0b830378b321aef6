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
/usr/bin/python3 "$ROOT/bench/clock_table.py" "$OUT" "$ROUNDS" wine "${labels[@]}"
