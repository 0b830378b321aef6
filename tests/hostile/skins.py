#!/usr/bin/python3
"""Hostile skins, written from scratch: pictures that would cost a decoder seconds or gigabytes,
settings that would cost an engine seconds or that the two engines would read differently, and
names that would reach outside the folder of skins; beside them the reasonable skins that must
still load. Each comes with the verdict both platforms must give.

  skins.py make DIR                     writes DIR/Theme/<case>/ and the files around it
  skins.py check DIR TOOL [EMULATOR]    runs `TOOL check` on every case; each verdict must be its own

The end-to-end case, the differential test and bench/run_hostile.sh read CASES from here."""

import math
import os
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows=None, before=b"", after=b"", depth=8):
    """An RGBA PNG; without rows, its pixels are a few bytes that stand for a picture none decodes
    (every check that matters runs before a decoder)."""
    data = zlib.compress(rows, 9) if rows is not None else zlib.compress(b"\0" * 64)[:12]
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, 6, 0, 0, 0))
            + before + chunk(b"IDAT", data) + after + chunk(b"IEND", b""))


def disc(size, colour):
    """A round opaque dial of the colour on transparency, made row by row."""
    clear, fill = b"\0\0\0\0", bytes(colour) + b"\xff"
    r = size / 2
    rows = []
    for y in range(size):
        dy = y + 0.5 - r
        half = math.sqrt(max(0.0, (r - 1) ** 2 - dy * dy))
        left = max(0, int(round(r - half)))
        right = min(size, int(round(r + half)))
        rows.append(b"\0" + clear * left + fill * (right - left) + clear * (size - right))
    return png(size, size, b"".join(rows))


def bar(width, height, colour):
    return png(width, height, (b"\0" + (bytes(colour) + b"\xff") * width) * height)


def progressive_jpeg(width, height, scans, components=1):
    """A progressive JPEG of empty scans, the first for the DC and `scans` more: a few bytes each,
    each a pass over the whole picture."""
    sof = struct.pack(">BHHB", 8, height, width, components)
    sof += b"".join(bytes([c + 1, 0x11, 0]) for c in range(components))
    table = bytes([0, 1] + [0] * 14) + b"\0"
    out = b"\xff\xd8" + b"\xff\xdb" + struct.pack(">H", 67) + b"\0" + bytes([1] * 64)
    out += b"\xff\xc2" + struct.pack(">H", 2 + len(sof)) + sof
    out += b"\xff\xc4" + struct.pack(">H", 20) + b"\x00" + table
    out += b"\xff\xc4" + struct.pack(">H", 20) + b"\x10" + table
    out += b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00" + bytes([0, 0, 0])
    for _ in range(scans):
        out += b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00" + bytes([1, 63, 0])
    return out + b"\xff\xd9"


def gif(width, height, frames=1, comments=0):
    """A GIF whose screen is width x height, with one-pixel frames."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    out += b"\x21\xfe\x01c\x00" * comments
    out += (b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00") * frames
    return out + b"\x3b"


def bmp_rle8(width, height):
    palette = b"\0\0\0\0\xff\xff\xff\0"
    data = b"\x00\x01"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 0, 0, 2, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def jpeg_with_comments(count):
    small = progressive_jpeg(16, 16, 1).replace(b"\xff\xc2", b"\xff\xc0", 1)
    return small[:2] + (b"\xff\xfe" + struct.pack(">H", 3) + b"c") * count + small[2:]


DIAL = disc(64, (120, 120, 120))
NEEDLE = bar(4, 24, (250, 250, 250))
NAMES = ("dial", "hourNeedle", "minuteNeedle", "secondNeedle")


def settings(names, head='<?xml version="1.0" encoding="UTF-8"?>', extra="", centres=(32, 2, 20)):
    parts = "".join(
        "<%s><filename>%s</filename><centerX>%d</centerX><centerY>%d</centerY></%s>"
        % (tag, name, centres[0] if i == 0 else centres[1], centres[0] if i == 0 else centres[2], tag)
        for i, (tag, name) in enumerate(zip(NAMES, names)))
    return (head + "\n<skin>" + parts + extra + "</skin>\n").encode("utf-8")


def pictures(dial=DIAL, hour=NEEDLE, minute=NEEDLE, second=NEEDLE, suffix=("png",) * 4):
    files = {}
    names = []
    for part, data, ext in zip(NAMES, (dial, hour, minute, second), suffix):
        name = "%s.%s" % (part, ext)
        files[name] = data
        names.append(name)
    return names, files


def skin(setting, files):
    return {"setting.xml": setting, **files}


def simple(**kw):
    suffix = kw.pop("suffix", ("png",) * 4)
    names, files = pictures(suffix=suffix, **kw)
    return skin(settings(names), files)


def with_settings(text):
    names, files = pictures()
    return {"setting.xml": text, **files}


def body(extra):
    names, _ = pictures()
    return settings(names, extra=extra)


def reasonable(size):
    """A clock a stranger might well make: a square dial of `size` px and needles to match."""
    names, files = pictures(dial=bar(size, size, (230, 230, 220)),
                            hour=bar(size // 40, size * 3 // 10, (20, 20, 20)),
                            minute=bar(size // 50, size * 4 // 10, (20, 20, 20)),
                            second=bar(size // 100, size * 9 // 20, (200, 20, 20)))
    return skin(settings(names, centres=(size // 2, size // 80, size // 4)), files)


def named(name, extra=None):
    names, files = pictures()
    names[1] = name
    return {"setting.xml": settings(names), **files, **(extra or {})}


SPACES = " " * 300
LATIN1 = ('<?xml version="1.0"' + SPACES + 'encoding="ISO-8859-1"?>\n<skin><dial><filename>d\xe9.png'
          '</filename><centerX>32</centerX><centerY>32</centerY></dial>'
          + "".join("<%s><filename>n.png</filename></%s>" % (t, t) for t in NAMES[1:]) + "</skin>\n")

# (name, files of the skin folder, the verdict both platforms give: "ok" or the refusal's words).
# A name whose value is None is a symbolic link, made by `make`, to the path in LINKS.
CASES = [
    # The issue's set: a freeze, memory, and the two readers' disagreements.
    ("jpeg-3000-scans", simple(dial=progressive_jpeg(8192, 8192, 3000), suffix=("jpg", "png", "png", "png")),
     'dial/filename "dial.jpg": the picture has too many scans'),
    ("jpeg-9000-scans", simple(dial=progressive_jpeg(8192, 8192, 9000, 3), suffix=("jpg", "png", "png", "png")),
     'dial/filename "dial.jpg": the picture has too many scans'),
    ("jpeg-progressive-8192", simple(dial=progressive_jpeg(8192, 8192, 10, 3), suffix=("jpg", "png", "png", "png")),
     'dial/filename "dial.jpg": the picture takes too much memory'),
    ("four-gif-8192", simple(dial=gif(8192, 8192), hour=gif(8192, 8192), minute=gif(8192, 8192),
                             second=gif(8192, 8192), suffix=("gif",) * 4),
     'dial/filename "dial.gif": the picture takes too much memory'),
    ("four-png-8192", simple(dial=png(8192, 8192), hour=png(8192, 8192), minute=png(8192, 8192),
                             second=png(8192, 8192)),
     'dial/filename "dial.png": the picture takes too much memory'),
    ("four-bmp-rle-8192", simple(dial=bmp_rle8(8192, 8192), hour=bmp_rle8(8192, 8192),
                                 minute=bmp_rle8(8192, 8192), second=bmp_rle8(8192, 8192),
                                 suffix=("bmp",) * 4),
     'dial/filename "dial.bmp": the picture takes too much memory'),
    ("four-png-4096", simple(dial=png(4096, 4096), hour=png(4096, 4096), minute=png(4096, 4096),
                             second=png(4096, 4096)),
     'hourNeedle/filename "hourNeedle.png": the pictures take too much memory together'),
    ("png-10000-chunks", simple(dial=png(64, 64, before=chunk(b"tEXt", b"k\0v") * 10000)),
     'dial/filename "dial.png": the picture has too many chunks'),
    ("png-10000-chunks-after", simple(hour=png(4, 24, after=chunk(b"tEXt", b"k\0v") * 10000)),
     'hourNeedle/filename "hourNeedle.png": the picture has too many chunks'),
    ("jpeg-60000-comments", simple(minute=jpeg_with_comments(60000), suffix=("png", "png", "jpg", "png")),
     'minuteNeedle/filename "minuteNeedle.jpg": the picture has too many segments'),
    ("gif-20000-frames", simple(second=gif(16, 16, frames=20000), suffix=("png", "png", "png", "gif")),
     'secondNeedle/filename "secondNeedle.gif": the picture has too many blocks'),
    ("gif-100000-comments", simple(second=gif(16, 16, comments=100000), suffix=("png", "png", "png", "gif")),
     'secondNeedle/filename "secondNeedle.gif": the picture has too many blocks'),
    ("settings-60000-attributes",
     with_settings(body("<a " + " ".join('a%d="1"' % i for i in range(60000)) + "/>")),
     "setting.xml does not load as an XML document"),
    ("settings-30000-namespaces",
     with_settings(body("<a " + " ".join('xmlns:p%d="u%d"' % (i, i) for i in range(30000)) + "/>")),
     "setting.xml does not load as an XML document"),
    ("settings-depth-300", with_settings(body("<a>" * 299 + "</a>" * 299)),
     "setting.xml does not load as an XML document"),
    ("settings-name-900000", with_settings(body("<" + "n" * 900000 + "/>")),
     "setting.xml does not load as an XML document"),
    ("settings-version-9", with_settings(body("").replace(b'version="1.0"', b'version="9.0"')),
     "setting.xml does not load as an XML document"),
    ("settings-utf8-mark-utf16-declared",
     with_settings(b"\xef\xbb\xbf" + body("").replace(b"UTF-8", b"UTF-16")),
     "setting.xml does not load as an XML document"),
    ("settings-encoding-after-spaces",
     {"setting.xml": LATIN1.encode("latin-1"), "d\xe9.png": DIAL, "n.png": NEEDLE}, "ok"),
    ("settings-ebcdic-after-spaces",
     with_settings(body("").replace(b'encoding="UTF-8"', SPACES.encode() + b'encoding="EBCDIC-CP-US"')),
     "setting.xml does not load as an XML document"),
    ("settings-encoding-300-characters",
     with_settings(body("").replace(b'encoding="UTF-8"', b'encoding="' + b"A" * 300 + b'"')),
     "setting.xml does not load as an XML document"),
    ("names-climbing-out", named("../../outside/secret.png"),
     'hourNeedle/filename "../../outside/secret.png": file does not open'),
    ("names-absolute", named("/outside/secret.png"),
     'hourNeedle/filename "/outside/secret.png": file does not open'),
    ("names-drive", named("C:/secret.png"), 'hourNeedle/filename "C:/secret.png": file does not open'),
    ("names-link-out", named("link.png", {"link.png": None}),
     'hourNeedle/filename "link.png": file does not open'),
    # What must still load.
    ("names-shared-one-up", named("../shared.png"), "ok"),
    ("names-sub-folder", named("img/hour.png", {"img/hour.png": NEEDLE}), "ok"),
    ("names-link-within", named("link.png", {"link.png": None}), "ok"),
    ("jpeg-100-scans-4096", simple(dial=progressive_jpeg(4096, 4096, 99), suffix=("jpg", "png", "png", "png")),
     "ok"),
    ("reasonable-4096", reasonable(4096), "ok"),
]

# Where each case's link leads, from the link's own folder.
LINKS = {
    "names-link-out": "../../outside/secret.png",
    "names-link-within": "../shared.png",
}


def make(root):
    root = Path(root)
    shutil.rmtree(root, ignore_errors=True)
    (root / "outside").mkdir(parents=True)
    (root / "outside" / "secret.png").write_bytes(NEEDLE)
    theme = root / "Theme"
    theme.mkdir()
    (theme / "shared.png").write_bytes(NEEDLE)
    for name, files, _ in CASES:
        folder = theme / name
        for relative, data in files.items():
            path = folder / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            if data is None:
                os.symlink(LINKS[name], path)
            else:
                path.write_bytes(data)
    return theme


def verdicts(output):
    """Each folder's verdict from `skinclock-skin check` output: "ok", or the refusal's words
    without the tool's closer look in brackets."""
    found = {}
    for line in output.splitlines():
        line = line.rstrip("\r")
        if line.startswith(" ") or ": " not in line:
            continue
        for mark in (": ok: ", ": refused: "):
            at = line.find(mark)
            if at < 0:
                continue
            folder = line[:at]
            if mark == ": ok: ":
                found[folder] = "ok"
            else:
                words = line[at + len(mark):]
                # The closer look is the last bracket, which may hold brackets of its own.
                depth, cut = 0, len(words)
                for i in range(len(words) - 1, -1, -1):
                    depth += {")": 1, "(": -1}.get(words[i], 0)
                    if depth == 0 and words[i] == "(":
                        cut = i
                        break
                found[folder] = words[:cut].rstrip()
            break
    return found


def run_check(tool, emulator, folders):
    """The tool's verdicts on the folders, by folder as given."""
    command = ([emulator] if emulator else []) + [tool, "check"] + [str(f) for f in folders]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    return verdicts(done.stdout.decode("utf-8", errors="replace"))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "make":
        make(sys.argv[2])
        return 0
    if len(sys.argv) in (4, 5) and sys.argv[1] == "check":
        theme = make(sys.argv[2])
        emulator = sys.argv[4] if len(sys.argv) == 5 else None
        found = run_check(sys.argv[3], emulator, [theme / name for name, _, _ in CASES])
        wrong = 0
        for name, _, want in CASES:
            got = found.get(str(theme / name), "(no verdict)")
            if got != want:
                wrong += 1
                print("%s: %s, not %s" % (name, got, want))
        print("%d of %d hostile skins give their verdict" % (len(CASES) - wrong, len(CASES)))
        return 1 if wrong else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
