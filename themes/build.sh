#!/usr/bin/env bash
# Rebuilds every bundled skin: themes/src/generate.py writes the SVG sources,
# rsvg-convert renders them, ImageMagick converts to the format each skin
# names, and setting.xml is written from the pivots the generator reports.
# Needs: python3, librsvg2-bin, imagemagick, fonts-dejavu-core.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$here/src"
# The real ImageMagick, never a wrapper earlier on PATH.
IM=/usr/bin/convert

for tool in python3 rsvg-convert "$IM" fc-list; do
    command -v "$tool" >/dev/null || { echo "build.sh: $tool not found" >&2; exit 1; }
done
for family in "DejaVu Sans" "DejaVu Serif"; do
    fc-list "$family" | grep -q . || {
        echo "build.sh: font '$family' missing (apt-get install fonts-dejavu-core)" >&2
        exit 1
    }
done

python3 "$src/generate.py"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# PNG output without timestamps or other run-dependent chunks.
png_opts=(-strip -define png:exclude-chunks=date,time,tIME,zTXt,tEXt,iTXt)

render() { # svg out width height
    local svg="$1" out="$2" w="$3" h="$4" raw="$tmp/raw.png"
    rsvg-convert -w "$w" -h "$h" -f png -o "$raw" "$svg"
    mkdir -p "$(dirname "$out")"
    case "$out" in
        *.png) "$IM" "$raw" "${png_opts[@]}" "PNG32:$out" ;;
        *.jpg)
            # JPEG has no alpha: the design must already be opaque.
            "$IM" "$raw" -background black -alpha remove -alpha off -strip \
                -sampling-factor 1x1 -quality 93 "JPEG:$out" ;;
        *.gif)
            # One-bit transparency: cut the soft edge at half coverage.
            "$IM" "$raw" -channel A -threshold 50% +channel -strip "GIF:$out" ;;
        *.bmp)
            "$IM" "$raw" -strip -define bmp:format=bmp4 "BMP:$out" ;;
        *) echo "build.sh: unknown image type $out" >&2; exit 1 ;;
    esac
}

for dir in "$src"/*/; do
    name="$(basename "$dir")"
    parts="$dir/parts.txt"
    [ -f "$parts" ] || continue
    out="$here/$name"
    rm -rf "$out"
    mkdir -p "$out"
    xml="$out/setting.xml"
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<skin>'
    } >"$xml"
    while read -r part file cx cy w h; do
        render "$dir/$part.svg" "$out/$file" "$w" "$h"
        printf '  <%s><filename>%s</filename><centerX>%s</centerX><centerY>%s</centerY></%s>\n' \
            "$part" "$file" "$cx" "$cy" "$part" >>"$xml"
    done <"$parts"
    echo '</skin>' >>"$xml"
    echo "built $name"
done
