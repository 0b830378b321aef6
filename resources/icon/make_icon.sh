#!/usr/bin/env bash
# Renders the program icon: clock.ico (one 32x32 image, 8-bit palette, as
# the Windows resource wants) from clock-32.svg, and skinclock.png (256x256
# RGBA, for the Linux desktop entry) from clock.svg.
# Needs: librsvg2-bin, imagemagick.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
IM=/usr/bin/convert
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

rsvg-convert -w 32 -h 32 -f png -o "$tmp/32.png" "$here/clock-32.svg"
# The icon's mask is one bit deep: decide the soft edge here, then give the
# 256-entry palette to the opaque colours only.
"$IM" "$tmp/32.png" -channel A -threshold 50% +channel +dither -colors 256 \
    -type PaletteAlpha "ICO:$here/clock.ico"

rsvg-convert -w 256 -h 256 -f png -o "$tmp/256.png" "$here/clock.svg"
"$IM" "$tmp/256.png" -strip -define png:exclude-chunks=date,time,tIME,zTXt,tEXt,iTXt \
    "PNG32:$here/skinclock.png"

# A 32-bit or multi-image icon would still load, but not as the resource asks.
info="$(file -b "$here/clock.ico")"
case "$info" in
    *"1 icon, 32x32, 8 bits/pixel"* | *"1 icon, 32x32, 256 colors"*) ;;
    *) echo "make_icon.sh: unexpected icon: $info" >&2; exit 1 ;;
esac
echo "clock.ico: $info"
