#!/usr/bin/python3
"""End-to-end check of `skinclock-skin preview` on the X display in $DISPLAY.

  preview.py --tool PROGRAM [--wineprefix DIR]

PROGRAM is the built skinclock-skin (a .exe runs under wine). A skin is written to a folder of
its own and previewed; its dial is then replaced, its settings broken and mended, as an author
editing it would, and each time the window and the printed verdict must follow: the new dial
within a second, the last good face kept while the settings are broken. Escape ends it."""

import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_fixture  # noqa: E402
from e2e import Failure, check, wait_for, xdotool  # noqa: E402
from Xlib import X, display as xdisplay  # noqa: E402

RED, GREEN = (200, 40, 40), (40, 160, 40)


def write_skin(folder, size, colour):
    h, m, s = int(size * 0.25), int(size * 0.35), int(size * 0.4)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "hour.png").write_bytes(make_fixture.needle(6, h))
    (folder / "minute.png").write_bytes(make_fixture.needle(4, m))
    (folder / "second.png").write_bytes(make_fixture.needle(2, s))
    (folder / "setting.xml").write_text(make_fixture.SETTING.format(c=size // 2, h=h - 4, m=m - 4,
                                                                    s=s - 4))
    (folder / "dial.png").write_bytes(make_fixture.dial(size, colour))


class Preview:
    """One run of the preview, its printed lines gathered as they come."""

    def __init__(self, tool, folder):
        windows = tool.suffix == ".exe"
        command = (["wine", str(tool)] if windows else [str(tool)]) + ["preview", str(folder)]
        self.process = subprocess.Popen(command, cwd=folder.parent, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        start_new_session=True, text=True)
        self.lines = queue.Queue()
        self.said = []
        threading.Thread(target=self._read, daemon=True).start()
        self.display = xdisplay.Display()
        self.window = None

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def wait_line(self, text, timeout=15):
        """The next printed line that holds `text`; what came before it is kept in `said`."""
        end = time.time() + timeout
        while time.time() < end:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                break
            self.said.append(line)
            if text in line:
                return line
        raise Failure("the preview did not say %r; it said %r" % (text, self.said[-5:]))

    def find(self):
        found = xdotool("search", "--onlyvisible", "--name", "^skinclock-skin preview").split()
        return int(found[-1]) if found else None

    def geometry(self):
        w = self.display.create_resource_object("window", self.window)
        g = w.get_geometry()
        at = w.translate_coords(self.display.screen().root, 0, 0)
        return -at.x, -at.y, g.width, g.height

    def pixel(self, x, y):
        data = self.display.screen().root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return data[2], data[1], data[0]

    def shows(self, size, colour):
        """True when the window has the dial's size and its colour on the dial's outer ring."""
        x, y, w, h = self.geometry()
        if (w, h) != (size, size):
            return False
        r = int(size * 0.46)
        ring = [(x + w // 2 + dx, y + h // 2 + dy) for dx, dy in ((r, 0), (-r, 0), (0, r), (0, -r))]
        return all(max(abs(a - b) for a, b in zip(self.pixel(px, py), colour)) <= 8
                   for px, py in ring)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        self.display.close()


def run(args):
    root = Path(tempfile.mkdtemp(prefix="skinclock-preview-"))
    folder = root / "Harbour"
    write_skin(folder, 160, RED)
    preview = Preview(args.tool, folder)
    try:
        preview.wait_line("Harbour: ok: dial 160 x 160")
        preview.window = wait_for("the preview window", preview.find, timeout=30)
        wait_for("the red dial", lambda: preview.shows(160, RED), timeout=10)

        # A new dial, larger and green, written over the old file as an image editor saves it.
        changed = time.time()
        (folder / "dial.png").write_bytes(make_fixture.dial(200, GREEN))
        wait_for("the green dial", lambda: preview.shows(200, GREEN), timeout=10, step=0.02)
        took = time.time() - changed
        print("the new dial showed %.3f s after it was written" % took)
        check(took <= 1.0, "the new dial took %.3f s to show, more than a second" % took)
        preview.wait_line("Harbour: ok: dial 200 x 200")

        # Settings that do not load: the verdict says why, and the last good face stays.
        text = (folder / "setting.xml").read_text()
        (folder / "setting.xml").write_text(text.replace("</skin>", "</skn>"))
        preview.wait_line("Harbour: refused: setting.xml does not load as an XML document (line")
        preview.wait_line("the face shown is the one last read that loaded")
        time.sleep(1.2)
        check(preview.shows(200, GREEN), "a refused reading changed the face")
        check(preview.process.poll() is None, "the preview ended on a refused reading")

        # Mended, with the red dial back: shown again.
        (folder / "dial.png").write_bytes(make_fixture.dial(160, RED))
        (folder / "setting.xml").write_text(text)
        wait_for("the red dial again", lambda: preview.shows(160, RED), timeout=10)

        x, y, w, h = preview.geometry()
        xdotool("mousemove", x + w // 2, y + h // 2)
        xdotool("windowfocus", preview.window)
        time.sleep(0.3)
        xdotool("key", "Escape")
        try:
            code = preview.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("Escape did not end the preview")
        check(code == 0, "the preview ended with %d, not 0" % code)
    finally:
        preview.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", type=lambda p: Path(p).resolve(), required=True)
    parser.add_argument("--wineprefix", help="used when WINEPREFIX is not set")
    args = parser.parse_args()
    if args.wineprefix and not os.environ.get("WINEPREFIX"):
        os.environ["WINEPREFIX"] = args.wineprefix
    os.environ.setdefault("WINEDEBUG", "-all")
    os.environ.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    try:
        run(args)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
