# Sourced by the bench scripts: scale_classic SIZE DEST writes the Classic skin scaled to a dial of
# SIZE px (pictures and centres alike) into the folder DEST. Needs ROOT set.
scale_classic() {
  local size=$1 dest=$2 picture
  mkdir -p "$dest"
  for picture in dial hour minute second; do
    /usr/bin/convert "$ROOT/themes/Classic/$picture.png" -resize "$((size * 100 / 240))%" \
      "$dest/$picture.png"
  done
  /usr/bin/python3 - "$ROOT/themes/Classic/setting.xml" "$dest/setting.xml" "$size" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
size = int(sys.argv[3])
scale = lambda m: "<%s>%d</%s>" % (m.group(1), int(m.group(2)) * size // 240, m.group(1))
open(sys.argv[2], "w").write(re.sub(r"<(center[XY])>(\d+)</center[XY]>", scale, text))
PY
}
