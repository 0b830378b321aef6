#!/usr/bin/python3
"""Writes a Theme folder of small fixture skins: the first one broken, the others with distinct
dial sizes and colours so that a switch shows from outside."""

import math
import struct
import sys
import zlib
from pathlib import Path

# (folder, dial size, dial colour); listed by name, the broken one first.
SKINS = [
    ("A Broken", 0, None),
    ("B Small", 160, (200, 40, 40)),
    ("C Large", 220, (40, 160, 40)),
    ("D Rock & Roll", 190, (40, 40, 200)),
]

SETTING = """<?xml version="1.0" encoding="UTF-8"?>
<skin>
  <dial><filename>dial.png</filename><centerX>{c}</centerX><centerY>{c}</centerY></dial>
  <hourNeedle><filename>hour.png</filename><centerX>3</centerX><centerY>{h}</centerY></hourNeedle>
  <minuteNeedle><filename>minute.png</filename><centerX>2</centerX><centerY>{m}</centerY></minuteNeedle>
  <secondNeedle><filename>second.png</filename><centerX>1</centerX><centerY>{s}</centerY></secondNeedle>
</skin>
"""


def png(width, height, pixel):
    rows = b"".join(
        b"\0" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def dial(size, colour):
    r = size / 2

    def pixel(x, y):
        return (*colour, 255) if math.hypot(x + 0.5 - r, y + 0.5 - r) < r - 1 else (0, 0, 0, 0)

    return png(size, size, pixel)


def needle(width, length):
    return png(width, length, lambda x, y: (250, 250, 250, 255))


def write_skin(folder, size, colour):
    """One working skin: a round dial of the size and colour, white needles."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    # Needles stay inside 0.4 of the dial, so the outer ring always shows the dial's colour.
    h, m, s = int(size * 0.25), int(size * 0.35), int(size * 0.4)
    (folder / "dial.png").write_bytes(dial(size, colour))
    (folder / "hour.png").write_bytes(needle(6, h))
    (folder / "minute.png").write_bytes(needle(4, m))
    (folder / "second.png").write_bytes(needle(2, s))
    (folder / "setting.xml").write_text(SETTING.format(c=size // 2, h=h - 4, m=m - 4, s=s - 4))


def write(theme):
    theme = Path(theme)
    for name, size, colour in SKINS:
        folder = theme / name
        if size == 0:  # names a dial that is not there
            folder.mkdir(parents=True, exist_ok=True)
            (folder / "setting.xml").write_text(SETTING.format(c=50, h=20, m=30, s=35))
            continue
        write_skin(folder, size, colour)
    (theme / ".hidden").mkdir(exist_ok=True)
    (theme / "notes.txt").write_text("not a skin\n")


if __name__ == "__main__":
    write(sys.argv[1])
