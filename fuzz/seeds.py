#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made at run time from the test fixtures and tests/corpora
(nothing here is committed): seeds.py OUT_DIR makes OUT_DIR/{settings,image,skin,verdict,catalogue}."""
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "tests" / "data"
CORPORA = ROOT / "tests" / "corpora"
TOOL_DATA = ROOT / "tests" / "tools" / "data"
IMAGE_LIMIT = 64 * 1024
SETTINGS_LIMIT = 64 * 1024
IMAGE_SUFFIXES = {".png", ".bmp", ".gif", ".jpg", ".jpeg", ".ico"}


def files(folder, keep):
    if not folder.is_dir():
        return []
    return sorted(p for p in folder.rglob("*") if p.is_file() and keep(p))


def write(out, name, data):
    out.mkdir(parents=True, exist_ok=True)
    (out / name).write_bytes(data)


def main():
    out = pathlib.Path(sys.argv[1])
    settings = [p for p in files(DATA, lambda p: p.suffix == ".xml")]
    settings += files(CORPORA / "libxml2-errors", lambda p: p.stat().st_size <= SETTINGS_LIMIT)
    settings += files(CORPORA / "pugixml-data", lambda p: p.stat().st_size <= SETTINGS_LIMIT)
    for i, path in enumerate(settings):
        write(out / "settings", f"{i:04d}", path.read_bytes())

    images = files(DATA, lambda p: p.suffix.lower() in IMAGE_SUFFIXES)
    images += files(CORPORA, lambda p: p.suffix.lower() in IMAGE_SUFFIXES
                    and p.stat().st_size <= IMAGE_LIMIT)
    for i, path in enumerate(images):
        write(out / "image", f"{i:04d}", path.read_bytes())

    # A skin input (FuzzFiles.h WriteSkin): setting.xml and four pictures, each of the first
    # three after its little-endian length; the skin target names them d.png, h.png, m.png,
    # s.png, the verdict target dial.png, Hour.PNG, img/minute.png, second.png.
    fixture = (DATA / "skins" / "Small" / "setting.xml").read_text()
    # The ends of 32 bits on needle centres, which the drawing negates and adds.
    variants = [fixture, fixture.replace("<centerX>20", "<centerX>-99999999999"),
                fixture.replace("<centerX>2<", "<centerX>-2147483648<"),
                fixture.replace("<centerY>12<", "<centerY>2147483647<"),
                "<skin><dial><filename>dial.png</filename></dial></skin>"]
    small = [p for p in images if p.stat().st_size <= 4096][::8]

    def packed(xml, pictures):
        out = struct.pack("<H", len(xml)) + xml
        for picture in pictures[:3]:
            out += struct.pack("<H", len(picture)) + picture
        return out + pictures[3]

    def renamed(xml, names):
        for old, new in zip(("dial.png", "hour.png", "minute.png", "second.png"), names):
            xml = xml.replace(old, new)
        return xml.encode()

    for i in range(len(small)):
        pictures = [small[(i + k) % len(small)].read_bytes() for k in range(4)]
        xml = variants[i % len(variants)]
        write(out / "skin", f"{i:04d}", packed(renamed(xml, ("d.png", "h.png", "m.png", "s.png")),
                                                pictures))
        write(out / "verdict", f"{i:04d}", packed(xml.encode(), pictures))
    compass = TOOL_DATA / "Compass"
    compass_pictures = [(compass / n).read_bytes() for n in
                        ("dial.png", "hour.png", "minute.png", "second.png")]
    for i, path in enumerate(files(TOOL_DATA, lambda p: p.name == "setting.xml")):
        write(out / "verdict", f"t{i:03d}", packed(path.read_bytes()[:0xFFFF], compass_pictures))
    for i, path in enumerate(files(DATA / "xml", lambda p: True)):
        xml = path.read_bytes()[:0xFFFF]
        write(out / "skin", f"x{i:03d}", packed(xml, [b""] * 4))
        write(out / "verdict", f"x{i:03d}", packed(xml, [b""] * 4))

    # Catalogue inputs: a flags byte (1 folder, 2 the user's folder, 4 loads) and a name each.
    def listing(entries):
        return b"".join(bytes([flags, len(name)]) + name for flags, name in entries)

    themes = [p.name.encode() for p in sorted((ROOT / "themes").iterdir())]
    write(out / "catalogue", "themes", listing([(1, n) for n in themes] + [(0, b"README.md")]))
    write(out / "catalogue", "mixed", listing([(1, b".hidden"), (3, b"Classic"), (5, b"Classic"),
                                               (1, b"Rock & Roll"), (7, b"\xff\xfe"), (0, b"x")]))
    write(out / "catalogue", "lists", listing([(1 | (4 if i == 250 else 0), b"s%03d" % i)
                                               for i in range(450)]))

if __name__ == "__main__":
    main()
