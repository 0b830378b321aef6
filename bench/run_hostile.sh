#!/usr/bin/env bash
# What each hostile skin of tests/hostile/skins.py costs `skinclock-skin check`, the clock's own
# reading of a skin: the wall time and the peak RSS of one run per skin, on Linux and, for a
# TOOL ending in .exe, under wine (with one wineserver kept up, so that its start is not counted;
# the figure for wine is its start and the reading together). The clocks' own figures, each skin
# chosen from the menu while another is in use, come from the end-to-end case hostile_skins.
#
#   bench/run_hostile.sh [--out DIR] LABEL=TOOL...
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build/bench-hostile"
while [ $# -gt 0 ]; do
  case "$1" in
    --out) OUT=$2; shift 2 ;;
    --*) echo "usage: $0 [--out DIR] LABEL=TOOL..." >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--out DIR] LABEL=TOOL..." >&2; exit 2; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
python3 "$ROOT/tests/hostile/skins.py" make "$OUT"
mapfile -t cases < <(python3 -c "import sys; sys.path.insert(0, '$ROOT/tests/hostile');
import skins; print('\n'.join(name for name, _, _ in skins.CASES))")

header="| skin |"
rule="|---|"
for entry in "$@"; do header+=" ${entry%%=*} s / MB |"; rule+="---:|"; done
echo "$header"
echo "$rule"
for entry in "$@"; do
  tool=${entry#*=}
  if [ "${tool%.exe}" != "$tool" ]; then
    # Detached: a server that kept this script's output open would hold up whoever reads it.
    (wineserver -p; wine cmd /c exit) </dev/null >/dev/null 2>&1 || true
  fi
done
for name in "${cases[@]}"; do
  row="| $name |"
  for entry in "$@"; do
    tool=${entry#*=}
    run=("$tool")
    [ "${tool%.exe}" = "$tool" ] || run=(wine "$tool")
    /usr/bin/time -o "$OUT/time.txt" -f "%e %M" "${run[@]}" check "$OUT/Theme/$name" \
      >/dev/null 2>&1 || true
    row+=" $(tail -n 1 "$OUT/time.txt" | awk '{ printf "%.2f / %.0f", $1, $2 / 1024 }') |"
  done
  echo "$row"
done
