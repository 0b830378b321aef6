#!/usr/bin/env python3
"""Writes the skin folders that the skinclock-skin tests judge and render.

Run from anywhere: python3 tests/tools/data/make_fixtures.py. The output is committed; the PNGs
are written by hand (zlib, no imaging package) so the bytes do not depend on a tool's version.

- Compass: a grey disc on transparency, with a red hour, green minute and blue second needle,
  each pointing up, pivots on their centre lines, so pixel probes can tell where each one points.
- Warnings: a skin that loads but looks wrong.
- refused/*: one skin per rule that refuses a skin, each failing at that rule and no earlier.
- mistakes/*: one skin per mistake that authors make, each with a message that must name it.
"""

import shutil
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def tiff(width, height):
    """An 8-bit grey TIFF: a picture, though not in a format a skin may use."""
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 1),
               (273, 4, 0), (277, 3, 1), (278, 4, height), (279, 4, width * height)]
    pixels_at = 8 + 2 + 12 * len(entries) + 4
    body = b"".join(struct.pack("<HHI", tag, kind, 1) +
                    (struct.pack("<HH", value, 0) if kind == 3 else
                     struct.pack("<I", pixels_at if tag == 273 else value))
                    for tag, kind, value in entries)
    return (b"II*\0" + struct.pack("<IH", 8, len(entries)) + body + struct.pack("<I", 0) +
            b"\x80" * (width * height))


def solid(width, height, rgba):
    return png(width, height, lambda x, y: rgba)


DIAL = png(64, 64, lambda x, y: (128, 128, 128, 255)
           if (x + 0.5 - 32) ** 2 + (y + 0.5 - 32) ** 2 <= 31 ** 2 else (0, 0, 0, 0))
HOUR = solid(6, 28, (255, 0, 0, 255))
MINUTE = solid(4, 30, (0, 255, 0, 255))
SECOND = solid(2, 30, (0, 0, 255, 255))


def part(tag, filename, cx, cy):
    inner = f"<filename>{filename}</filename>" if filename is not None else ""
    if cx is not None:
        inner += f"<centerX>{cx}</centerX>"
    if cy is not None:
        inner += f"<centerY>{cy}</centerY>"
    return f"  <{tag}>{inner}</{tag}>\n"


COMPASS_PARTS = [("dial", "dial.png", 32, 32), ("hourNeedle", "hour.png", 3, 25),
                 ("minuteNeedle", "minute.png", 2, 27), ("secondNeedle", "second.png", 1, 27)]


def settings(parts, root="skin"):
    body = "".join(part(*p) for p in parts)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<{root}>\n{body}</{root}>\n'


def skin(folder, xml, files):
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    if xml is not None:
        (folder / "setting.xml").write_text(xml)
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def with_part(tag, replacement):
    return [replacement if p[0] == tag else p for p in COMPASS_PARTS]


ALL = {"dial.png": DIAL, "hour.png": HOUR, "minute.png": MINUTE, "second.png": SECOND}


def without(*names):
    return {k: v for k, v in ALL.items() if k not in names}


def main():
    skin(HERE / "Compass", settings(COMPASS_PARTS), ALL)

    skin(HERE / "Warnings",
         settings([("dial", "dial.png", "abc", ""), ("hourNeedle", "hour.png", 3, 25),
                   ("minuteNeedle", "minute.png", 2, 500), ("secondNeedle", "second.png", None, "12px")]),
         ALL)

    refused = HERE / "refused"
    # 1: a folder without settings; git keeps no empty folder, so it holds the images.
    skin(refused / "01-NoSettings", None, ALL)
    skin(refused / "02-NotXml", settings(COMPASS_PARTS).replace("</skin>", "</skn>"), ALL)
    # Well formed, but no engine may read a declaration: one would expand the entity, another not.
    skin(refused / "02-DocumentType",
         settings(COMPASS_PARTS).replace(
             "<skin>", '<!DOCTYPE skin [<!ENTITY c "32">]>\n<skin>').replace(
             "<centerX>32</centerX>", "<centerX>&c;</centerX>"), ALL)
    skin(refused / "03-WrongRoot", settings(COMPASS_PARTS, root="clock"), ALL)
    skin(refused / "03-Namespace",
         settings(COMPASS_PARTS).replace("<skin>", '<skin xmlns="urn:skinclock">'), ALL)
    # 4: later files are missing too; the first rule that holds is the one named.
    skin(refused / "04-DialMissing", settings(COMPASS_PARTS), without("dial.png", "second.png"))
    skin(refused / "05-HourAttribute",
         settings(COMPASS_PARTS).replace("<hourNeedle><filename>hour.png</filename>",
                                         '<hourNeedle filename="hour.png">'), ALL)
    skin(refused / "06-HourMissing", settings(COMPASS_PARTS), without("hour.png", "second.png"))
    skin(refused / "07-MinuteCase",
         settings(COMPASS_PARTS).replace("minuteNeedle", "minuteneedle"), ALL)
    skin(refused / "08-MinuteIsFolder", settings(with_part("minuteNeedle", ("minuteNeedle", "img", 2, 27))),
         {**ALL, "img/minute.png": MINUTE})
    skin(refused / "09-SecondNoFilename",
         settings(with_part("secondNeedle", ("secondNeedle", None, 1, 27))), ALL)
    skin(refused / "10-SecondEmptyName",
         settings(with_part("secondNeedle", ("secondNeedle", "", 1, 27))), ALL)
    # After the ten, a picture that decodes to none, each saying why: empty, another format,
    # plain text, a cut-off PNG, bytes of no format at all.
    skin(refused / "12-DialEmpty", settings(COMPASS_PARTS), {**ALL, "dial.png": b""})
    skin(refused / "12-DialTiff", settings(COMPASS_PARTS), {**ALL, "dial.png": tiff(4, 4)})
    skin(refused / "13-HourText", settings(COMPASS_PARTS),
         {**ALL, "hour.png": b"this is not a picture\n"})
    skin(refused / "14-MinuteCutOff", settings(COMPASS_PARTS), {**ALL, "minute.png": MINUTE[:40]})
    skin(refused / "15-SecondNoFormat", settings(COMPASS_PARTS),
         {**ALL, "second.png": bytes([1, 2, 3, 0, 0xFE]) * 8})

    mistakes(HERE / "mistakes")


def mistakes(root):
    """The mistakes skin authors make, one per skin."""
    compass = settings(COMPASS_PARTS)
    skin(root / "MisspeltElement", compass.replace("secondNeedle", "secondNeedel"), ALL)
    skin(root / "ElementCase", compass.replace("<filename>dial.png</filename>",
                                               "<fileName>dial.png</fileName>"), ALL)
    skin(root / "RootCase", compass.replace("skin>", "Skin>"), ALL)
    skin(root / "ValuesAsAttributes",
         compass.replace("<dial><filename>dial.png</filename><centerX>32</centerX>"
                         "<centerY>32</centerY></dial>",
                         '<dial centerX="32" centerY="32"><filename>dial.png</filename></dial>'),
         ALL)
    skin(root / "CentreMisspelt", compass.replace("<centerX>32</centerX>", "<centrX>32</centrX>"),
         ALL)
    # The lowest 32-bit number, which the drawing would negate: held to the limit.
    skin(root / "CentreBeyond",
         compass.replace("<centerX>32</centerX>", "<centerX>-2147483648</centerX>"), ALL)
    # minuteNeedle's end tag left out: the parser finds out at </skin>, on line 7.
    skin(root / "UnclosedElement", compass.replace("</minuteNeedle>", ""), ALL)
    skin(root / "PictureCase", compass, {**without("dial.png"), "Dial.PNG": DIAL})
    skin(root / "Backslash", compass.replace("hour.png", "img\\hour.png"),
         {**without("hour.png"), "img/hour.png": HOUR})
    skin(root / "HugeDial", compass, {**ALL, "dial.png": solid(20000, 12, (128, 128, 128, 255))})
    skin(root / "SettingsPlural", None, {**ALL, "settings.xml": compass.encode()})
    skin(root / "SettingsCase", None, {**ALL, "Setting.xml": compass.encode()})
    skin(root / "SettingsTxt", None, {**ALL, "setting.xml.txt": compass.encode()})
    skin(root / "OneLevelDown", None, {"Harbour/setting.xml": compass.encode(),
                                       **{"Harbour/" + name: data for name, data in ALL.items()}})
    # Read by neither platform: the Windows engine reads no UTF-32.
    skin(root / "Utf32", None,
         {**ALL, "setting.xml": compass.replace("UTF-8", "UTF-32").encode("utf-32")})


if __name__ == "__main__":
    main()
