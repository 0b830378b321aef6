#!/usr/bin/env bash
# What a large skin costs in memory: each LABEL=CLOCK runs alone on a private Xvfb with the Classic
# skin scaled to SIZE px, and the clock's peak and steady RSS and the X server's growth are
# printed. A CLOCK ending in .exe runs under wine with a prefix of its own; its figure is the
# skinclock.exe process's (its working set), wine's own services left out.
#
#   bench/run_large_dial.sh [--size N] [--seconds S] [--out DIR] LABEL=CLOCK...
#
# Displays are taken from SKINCLOCK_DISPLAYS (FIRST-LAST), as ./dev does.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE=4096
SECONDS_RUN=20
OUT="$ROOT/build/bench-large"
usage() { echo "usage: $0 [--size N] [--seconds S] [--out DIR] LABEL=CLOCK..." >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --size) SIZE=$2; shift 2 ;;
    --seconds) SECONDS_RUN=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || usage
DISPLAYS=${SKINCLOCK_DISPLAYS:-90-140}
DISPLAY_NUMBER=${DISPLAYS%-*}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

SKIN="$OUT/skin-$SIZE"
# shellcheck source=bench/scaled_skin.sh
. "$ROOT/bench/scaled_skin.sh"
[ -f "$SKIN/setting.xml" ] || scale_classic "$SIZE" "$SKIN"

kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status" 2>/dev/null || true; }

echo "| clock | dial px | peak RSS MB | steady RSS MB | X server RSS MB before / peak / end | of it shared memory at the end |"
echo "|---|---:|---:|---:|---|---:|"
for entry in "$@"; do
  label=${entry%%=*}
  clock=${entry#*=}
  folder="$OUT/$label"
  rm -rf "$folder"
  mkdir -p "$folder/Theme" "$folder/home"
  cp "$clock" "$folder/"
  cp -r "$SKIN" "$folder/Theme/Large"
  exe="$folder/$(basename "$clock")"
  Xvfb ":$DISPLAY_NUMBER" -screen 0 2000x2000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done
  export DISPLAY=":$DISPLAY_NUMBER"
  if [ "${exe%.exe}" != "$exe" ]; then
    export WINEPREFIX="$folder/prefix"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    # wine's own services and desktop up before the server is read, so they count before.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    sleep 2
  fi
  before=$(kib "$xvfb" VmRSS)
  # Pages a client shares with the server (MIT-SHM) count in both; they are one copy.
  shared_before=$(kib "$xvfb" RssShmem)
  if [ "${exe%.exe}" != "$exe" ]; then
    HOME="$folder/home" wine "$exe" </dev/null >"$folder/log" 2>&1 &
  else
    HOME="$folder/home" XDG_DATA_HOME="$folder/home" QT_QPA_PLATFORM=xcb "$exe" \
      </dev/null >"$folder/log" 2>&1 &
  fi
  launched=$!
  peak_x=$before
  pid=""
  end=$((SECONDS + SECONDS_RUN))
  while [ "$SECONDS" -lt "$end" ]; do
    if [ -z "$pid" ]; then
      # The process that holds the face: the clock itself, or under wine the skinclock.exe of this
      # run's prefix.
      if [ "${exe%.exe}" = "$exe" ]; then
        pid=$launched
      else
        for candidate in $(pgrep -x skinclock.exe || true); do
          if tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null |
              grep -qx "WINEPREFIX=$WINEPREFIX"; then
            pid=$candidate
          fi
        done
      fi
    fi
    x=$(kib "$xvfb" VmRSS)
    [ -z "$x" ] || [ "$x" -le "$peak_x" ] || peak_x=$x
    sleep 0.1
  done
  peak=$( [ -n "$pid" ] && kib "$pid" VmHWM || echo 0)
  steady=$( [ -n "$pid" ] && kib "$pid" VmRSS || echo 0)
  end_x=$(kib "$xvfb" VmRSS)
  shared_end=$(kib "$xvfb" RssShmem)
  kill "$launched" 2>/dev/null || true
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  wait "$launched" 2>/dev/null || true
  if [ "${exe%.exe}" != "$exe" ]; then wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  awk -v l="$label" -v s="$SIZE" -v p="${peak:-0}" -v r="${steady:-0}" -v b="$before" \
    -v x="$peak_x" -v e="${end_x:-0}" -v sb="${shared_before:-0}" -v se="${shared_end:-0}" 'BEGIN {
      printf "| %s | %d | %.1f | %.1f | %.1f / %.1f / %.1f (+%.1f) | +%.1f |\n", l, s, p / 1024,
        r / 1024, b / 1024, x / 1024, e / 1024, (x - b) / 1024, (se - sb) / 1024 }'
done
