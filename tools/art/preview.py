#!/usr/bin/env python3
"""Composes a skin at a given time, the way the clock draws it, for review.

usage: preview.py SKIN_DIR OUT.png [HH:MM:SS] [--checker]

Each needle is rotated about its own pivot and placed so the pivot lands on
the dial's centre. --checker puts a checkerboard behind the dial so soft
edges and stray alpha can be judged.
"""

import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

IM = "/usr/bin/convert"


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    skin, out = Path(argv[1]), argv[2]
    when = next((a for a in argv[3:] if ":" in a), "10:10:30")
    checker = "--checker" in argv
    h, m, s = (int(x) for x in when.split(":"))
    root = ET.parse(skin / "setting.xml").getroot()

    def part(tag):
        node = root.find(tag)
        return (skin / node.findtext("filename"),
                float(node.findtext("centerX")), float(node.findtext("centerY")))

    dial, dx, dy = part("dial")
    angles = {
        "hourNeedle": (h % 12 + m / 60 + s / 3600) * 30,
        "minuteNeedle": (m + s / 60) * 6,
        "secondNeedle": s * 6,
    }
    cmd = [IM, "-background", "none", str(dial), "-alpha", "set"]
    for tag in ("hourNeedle", "minuteNeedle", "secondNeedle"):
        img, px, py = part(tag)
        # IM's distort uses continuous coordinates, the same convention as
        # the pivots, so no half-pixel correction is needed.
        cmd += ["(", str(img), "-alpha", "set", "-virtual-pixel", "transparent",
                "+distort", "SRT", "%g,%g 1 %g %g,%g" % (px, py, angles[tag], dx, dy),
                ")"]
    cmd += ["-layers", "flatten"]
    if checker:
        cmd += ["(", "-size", "16x16", "pattern:checkerboard", "-write", "mpr:c",
                "+delete", ")", "(", "+clone", "-fill", "mpr:c", "-draw",
                "color 0,0 reset", ")", "+swap", "-compose", "over", "-composite"]
    subprocess.run(cmd + [out], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
