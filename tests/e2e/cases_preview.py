"""The skin tool's preview in the clock's own window, following a skin as it is edited."""

import queue
import shutil
import subprocess
import tempfile
import threading
import time
from pathlib import Path

import make_fixture  # noqa: E402
from harness import (check, Clock, dial_shows, Failure, run, wait_for, xdotool)


PREVIEW_RED, PREVIEW_GREEN = (200, 40, 40), (40, 160, 40)


class Preview(Clock):
    """One run of the preview of the skin in `folder`, its printed lines gathered as they come;
    read and ended as a clock is, and its folder's parent removed at the end."""

    def __init__(self, tool, folder):  # nothing of the clock's to copy or start
        self.folder = folder.parent
        windows = tool.suffix == ".exe"
        command = (["wine", str(tool)] if windows else [str(tool)]) + ["preview", str(folder)]
        self.process = subprocess.Popen(command, cwd=folder.parent, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        start_new_session=True, text=True)
        self.lines = queue.Queue()
        self.printed = []
        threading.Thread(target=self._read, daemon=True).start()
        self.connect()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def wait_line(self, text, timeout=15):
        """The next printed line that holds `text`; what came before it is kept in `printed`."""
        end = time.time() + timeout
        while time.time() < end:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                break
            self.printed.append(line)
            if text in line:
                return line
        raise Failure("the preview did not say %r; it said %r" % (text, self.printed[-5:]))

    def find(self):
        found = xdotool("search", "--onlyvisible", "--name", "^skinclock-skin preview").split()
        return int(found[-1]) if found else None


def folder_comes_and_goes(preview, folder):
    """The preview's folder deleted, made again with a green 180 px dial, then renamed away and
    back: each reading is printed, and the new dial shown."""
    shutil.rmtree(folder)
    preview.wait_line("Harbour: refused:")
    make_fixture.write_skin(folder, 180, PREVIEW_GREEN)
    wait_for("the dial of the folder made again",
             lambda: dial_shows(preview, None, (180, PREVIEW_GREEN)), 10)
    preview.wait_line("Harbour: ok: dial 180 x 180")
    away = folder.with_name("Harbour.away")
    folder.rename(away)
    preview.wait_line("Harbour: refused:")
    away.rename(folder)
    preview.wait_line("Harbour: ok: dial 180 x 180")
    check(dial_shows(preview, None, (180, PREVIEW_GREEN)), "the face changed on the way back")


def escape_left_behind_ends_nothing(preview, helper):
    """An Escape pressed on the preview whose release comes after the preview lost the focus, as
    when the press went to it and the release elsewhere, ends nothing: the clock's own rule. The
    messages are posted to the preview's window as the system would send them."""
    WM_KEYDOWN, WM_KEYUP, WM_KILLFOCUS, VK_ESCAPE = 0x100, 0x101, 0x8, 0x1B
    for message, wparam in ((WM_KEYDOWN, VK_ESCAPE), (WM_KILLFOCUS, 0), (WM_KEYUP, VK_ESCAPE)):
        run(["wine", str(helper), "SkinPreviewCls", str(message), str(wparam), "0"])
    preview.settle()
    check(preview.process.poll() is None, "an Escape left behind by the focus ended the preview")


def case_preview(args):
    """skinclock-skin preview, as an author editing a skin sees it: its dial replaced, its settings
    broken and mended, and each time the window and the printed verdict follow; the new dial
    soon after (the time it took is printed), the last good face kept while the settings are
    broken, the folder followed when it is deleted and made again or renamed away and back.
    Escape ends it."""
    root = Path(tempfile.mkdtemp(prefix="skinclock-preview-"))
    folder = root / "Harbour"
    try:
        make_fixture.write_skin(folder, 160, PREVIEW_RED)
    except BaseException:
        shutil.rmtree(root, ignore_errors=True)
        raise
    preview = Preview(args.tool, folder)  # removes `root` when closed, or when it fails to start
    try:
        preview.wait_line("Harbour: ok: dial 160 x 160")
        preview.window = wait_for("the preview window", preview.find, timeout=30)
        wait_for("the red dial", lambda: dial_shows(preview, None, (160, PREVIEW_RED)), 10)

        # A new dial, larger and green, written over the old file as an image editor saves it.
        changed = time.time()
        (folder / "dial.png").write_bytes(make_fixture.dial(200, PREVIEW_GREEN))
        wait_for("the green dial", lambda: dial_shows(preview, None, (200, PREVIEW_GREEN)), 10,
                 step=0.02)
        # How soon is a figure to read, not a pass mark: a loaded machine may take longer.
        print("the new dial showed %.3f s after it was written" % (time.time() - changed))
        preview.wait_line("Harbour: ok: dial 200 x 200")

        # Settings that do not load: the verdict says why, and the last good face stays.
        text = (folder / "setting.xml").read_text()
        (folder / "setting.xml").write_text(text.replace("</skin>", "</skn>"))
        preview.wait_line("Harbour: refused: setting.xml does not load as an XML document (line")
        preview.wait_line("the face shown is the one last read that loaded")
        preview.settle()
        check(dial_shows(preview, None, (200, PREVIEW_GREEN)), "a refused reading changed the face")
        check(preview.process.poll() is None, "the preview ended on a refused reading")

        # Mended, with the red dial back: shown again.
        (folder / "dial.png").write_bytes(make_fixture.dial(160, PREVIEW_RED))
        (folder / "setting.xml").write_text(text)
        wait_for("the red dial again", lambda: dial_shows(preview, None, (160, PREVIEW_RED)), 10)

        # The folder deleted and made again, as an unzip or a checkout does, with a new dial;
        # then renamed away and back. Each time the preview follows.
        folder_comes_and_goes(preview, folder)

        if args.helper and args.tool.suffix == ".exe":
            escape_left_behind_ends_nothing(preview, args.helper)
        x, y, w, h = preview.geometry()
        xdotool("mousemove", x + w // 2, y + h // 2)
        preview.focus()
        xdotool("key", "Escape")
        try:
            code = preview.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("Escape did not end the preview")
        check(code == 0, "the preview ended with %d, not 0" % code)
    finally:
        preview.close()
