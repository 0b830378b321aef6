#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made at run time from the test fixtures and tests/corpora
(nothing here is committed): seeds.py OUT_DIR makes OUT_DIR/{settings,image,skin}."""
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "tests" / "data"
CORPORA = ROOT / "tests" / "corpora"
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

    # A skin input: little-endian length of setting.xml, the settings, then the one image.
    fixture = (DATA / "skins" / "Small" / "setting.xml").read_text()
    for name in ("dial.png", "hour.png", "minute.png", "second.png"):
        fixture = fixture.replace(name, "i.png")
    # The ends of 32 bits on needle centres, which the drawing negates and adds.
    variants = [fixture.encode(), fixture.replace("<centerX>20", "<centerX>-99999999999").encode(),
                fixture.replace("<centerX>2<", "<centerX>-2147483648<").encode(),
                fixture.replace("<centerY>12<", "<centerY>2147483647<").encode(),
                b"<skin><dial><filename>i.png</filename></dial></skin>"]
    small = [p for p in images if p.stat().st_size <= 4096][::8]
    for i, image in enumerate(small):
        xml = variants[i % len(variants)]
        write(out / "skin", f"{i:04d}", struct.pack("<H", len(xml)) + xml + image.read_bytes())
    for i, path in enumerate(files(DATA / "xml", lambda p: True)):
        xml = path.read_bytes()[:0xFFFF]
        write(out / "skin", f"x{i:03d}", struct.pack("<H", len(xml)) + xml)


if __name__ == "__main__":
    main()
