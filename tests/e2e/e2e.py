#!/usr/bin/python3
"""End-to-end checks of the real clock on the X display in $DISPLAY.

  e2e.py CASE --exe PROGRAM [--helper post_message.exe] [--clockmeter PATH] [--wineprefix DIR]

PROGRAM is the built skinclock (a .exe runs under wine). Each case copies it into a temporary
folder with a fixture Theme beside it, drives it from outside with xdotool (and, for the Windows
build, a helper that posts window messages), checks what a user would see and the exit code, and
kills whatever it started."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from Xlib import X, display as xdisplay
from Xlib.protocol import event

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_fixture  # noqa: E402
from trayhost import TRAY_NAME  # noqa: E402

SKIN_SIZES = {name: size for name, size, _ in make_fixture.SKINS}
SKIN_COLOURS = {name: colour for name, _, colour in make_fixture.SKINS}
FIRST_ID = 5121
SKIN_COUNT = len(make_fixture.SKINS)
EXIT_ID = FIRST_ID + SKIN_COUNT + 1


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=15.0, step=0.1):
    end = time.time() + timeout
    while time.time() < end:
        value = probe()
        if value:
            return value
        time.sleep(step)
    raise Failure("timed out waiting for " + what)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=20).stdout.strip()


class Clock:
    """One run of the program in a folder of its own."""

    def __init__(self, exe, helper, theme=True):
        self.windows = exe.suffix == ".exe"
        self.folder = Path(tempfile.mkdtemp(prefix="skinclock-e2e-"))
        self.exe = self.folder / exe.name
        shutil.copy2(exe, self.exe)
        if theme:
            make_fixture.write(self.folder / "Theme")
        self.helper = None
        if helper:
            self.helper = self.folder / Path(helper).name
            shutil.copy2(helper, self.helper)
        command = ["wine", str(self.exe)] if self.windows else [str(self.exe)]
        self.process = subprocess.Popen(command, cwd=self.folder,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        self.display = xdisplay.Display()
        self.window = None

    def close(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)
        self.display.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def find(self, name=None):
        """A mapped top-level window of the program: the clock window, or the one named."""
        if name:
            found = xdotool("search", "--onlyvisible", "--name", "^%s$" % name).split()
            return int(found[0]) if found else None
        boxes = set(xdotool("search", "--onlyvisible", "--name", "^Error$").split())
        found = xdotool("search", "--onlyvisible", "--class", "^skinclock(\\.exe)?$").split()
        found = [int(w) for w in found if w not in boxes and self.is_clock(int(w))]
        return found[-1] if found else None

    def is_clock(self, window):
        """Leaves out the docked tray icon, balloons and menus, which share the class."""
        w = self.display.create_resource_object("window", window)
        try:
            parent = w.query_tree().parent
            if parent.id != self.display.screen().root.id and parent.get_wm_name() == TRAY_NAME:
                return False
            kind = w.get_full_property(self.display.intern_atom("_NET_WM_WINDOW_TYPE"),
                                       X.AnyPropertyType)
        except Exception:  # gone meanwhile
            return False
        popups = {self.display.intern_atom("_NET_WM_WINDOW_TYPE_" + name)
                  for name in ("TOOLTIP", "POPUP_MENU", "DROPDOWN_MENU", "NOTIFICATION")}
        return kind is None or not popups.intersection(kind.value)

    def wait_window(self):
        self.window = wait_for("the clock window", self.find, timeout=30)
        return self.window

    def geometry(self, window=None):
        w = self.display.create_resource_object("window", window or self.window)
        g = w.get_geometry()
        at = w.translate_coords(self.display.screen().root, 0, 0)
        return (-at.x, -at.y, g.width, g.height)

    def pixel(self, x, y):
        root = self.display.screen().root
        data = root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return (data[2], data[1], data[0])

    def wait_exit(self, timeout=15):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        return code & 0xFF

    def post(self, message, wparam=0, lparam=0):
        check(self.helper is not None, "no helper to post with")
        subprocess.run(["wine", str(self.helper), "ClockWndCls", str(message), str(wparam),
                        str(lparam)], check=True, timeout=30, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def dial_shows(clock, skin):
    """True when the window has the skin's dial size and its colour on the dial's outer ring."""
    x, y, w, h = clock.geometry()
    size = SKIN_SIZES[skin]
    if (w, h) != (size, size):
        return False
    r = int(size * 0.46)
    points = [(x + w // 2 + dx, y + h // 2 + dy) for dx, dy in ((r, 0), (-r, 0), (0, r), (0, -r))]
    want = SKIN_COLOURS[skin]
    return all(max(abs(a - b) for a, b in zip(clock.pixel(px, py), want)) <= 8 for px, py in points)


def screen_size(clock):
    g = clock.display.screen()
    return g.width_in_pixels, g.height_in_pixels


def expect_first_good_skin_centred(clock):
    clock.wait_window()
    wait_for("the first good skin's dial", lambda: dial_shows(clock, "B Small"))
    x, y, w, h = clock.geometry()
    sw, sh = screen_size(clock)
    check((x, y) == ((sw - w) // 2, (sh - h) // 2), "not centred: %r" % ((x, y, w, h),))
    return x, y


def switch_and_check(clock, choose, skin, corner):
    choose()
    wait_for(skin + " in use", lambda: dial_shows(clock, skin))
    x, y, _, _ = clock.geometry()
    check((x, y) == corner, "top-left moved on a switch: %r, was %r" % ((x, y), corner))


def refused_changes_nothing(clock, choose, current):
    before = clock.geometry()
    choose()
    time.sleep(1.2)
    check(clock.process.poll() is None, "the program ended")
    check(clock.geometry() == before, "a refused skin changed the window")
    check(dial_shows(clock, current), "a refused skin changed the face")


class TrayHost:
    def __init__(self):
        self.process = subprocess.Popen([sys.executable, str(HERE / "trayhost.py")],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        check(self.process.stdout.readline().strip() == "READY", "the tray host did not start")

    def docked(self, timeout=15):
        import select
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        check(ready, "no icon was docked")
        line = self.process.stdout.readline().split()
        check(line and line[0] == "DOCKED", "tray host said %r" % line)
        return int(line[2]), int(line[3])

    def close(self):
        self.process.kill()
        self.process.wait(timeout=10)


def menu_choose(open_menu, position):
    """Opens the menu and picks the entry `position` (1-based, separators not counted)."""
    open_menu()
    time.sleep(0.8)
    for _ in range(position):
        xdotool("key", "Down")
        time.sleep(0.05)
    xdotool("key", "Return")


# The cases.

def case_menu_linux(args):
    tray = TrayHost()
    clock = Clock(args.exe, None)
    try:
        corner = expect_first_good_skin_centred(clock)
        icon = tray.docked()

        def open_menu():
            xdotool("mousemove", icon[0], icon[1])
            xdotool("click", "3")

        # Menu order is the listing order: entry 3 is C Large, entry 1 the broken skin.
        switch_and_check(clock, lambda: menu_choose(open_menu, 3), "C Large", corner)
        refused_changes_nothing(clock, lambda: menu_choose(open_menu, 1), "C Large")
        switch_and_check(clock, lambda: menu_choose(open_menu, 4), "D Rock & Roll", corner)
        # A left click opens the same menu.

        def open_with_left():
            xdotool("mousemove", icon[0], icon[1])
            xdotool("click", "1")

        switch_and_check(clock, lambda: menu_choose(open_with_left, 2), "B Small", corner)
        menu_choose(open_menu, SKIN_COUNT + 1)  # Exit, after the separator
        check(clock.wait_exit() == 0, "Exit did not end with 0")
    finally:
        clock.close()
        tray.close()


def case_commands_windows(args):
    clock = Clock(args.exe, args.helper)
    try:
        corner = expect_first_good_skin_centred(clock)
        WM_COMMAND = 0x0111
        # Identifiers follow the listing from 5121.
        switch_and_check(clock, lambda: clock.post(WM_COMMAND, FIRST_ID + 2), "C Large", corner)
        refused_changes_nothing(clock, lambda: clock.post(WM_COMMAND, FIRST_ID), "C Large")
        # A non-zero high word does nothing, even with a skin's identifier.
        refused_changes_nothing(clock, lambda: clock.post(WM_COMMAND, (1 << 16) | (FIRST_ID + 1)),
                                "C Large")
        switch_and_check(clock, lambda: clock.post(WM_COMMAND, FIRST_ID + 3), "D Rock & Roll",
                         corner)
        # The menu itself, opened as the shell does on a right-button release over the icon.
        WM_TRAY_NOTIFY, WM_RBUTTONUP = 0x8044, 0x0205
        xdotool("mousemove", 200, 200)
        switch_and_check(clock, lambda: menu_choose(lambda: clock.post(WM_TRAY_NOTIFY, 101,
                                                                       WM_RBUTTONUP), 2),
                         "B Small", corner)
        # A restarted shell's broadcast is answered, and the clock runs on.
        clock.post(-1, 0, 0)
        time.sleep(0.5)
        check(clock.process.poll() is None, "TaskbarCreated ended the program")
        clock.post(WM_COMMAND, EXIT_ID)
        check(clock.wait_exit() == 0, "Exit did not end with 0")
    finally:
        clock.close()


def case_escape(args):
    clock = Clock(args.exe, args.helper)
    try:
        expect_first_good_skin_centred(clock)
        xdotool("windowfocus", clock.window)
        time.sleep(0.3)
        xdotool("key", "Escape")
        check(clock.wait_exit() == 0, "Escape did not end with 0")
    finally:
        clock.close()


def case_drag(args):
    clock = Clock(args.exe, args.helper)
    try:
        expect_first_good_skin_centred(clock)
        moved = drag_by(clock, -80, -50)
        wait_for("the window to follow the drag", lambda: clock.geometry()[:2] == moved, 5)
        time.sleep(1.5)  # the next tick redraws where the window now is
        check(clock.geometry()[:2] == moved, "a tick moved the window back")
        check(dial_shows(clock, "B Small"), "the face is not shown after the drag")
        # Ending by a signal (Linux) or by the window's destruction (Windows) still ends with 0.
        if clock.windows:
            clock.post(0x0010)  # WM_CLOSE: the default procedure destroys the window
        else:
            clock.process.send_signal(signal.SIGTERM)
        check(clock.wait_exit() == 0, "did not end with 0")
    finally:
        clock.close()


def drag_by(clock, dx, dy):
    x, y, w, h = clock.geometry()
    grab = (x + w // 2 + 30, y + h // 2 + 30)
    xdotool("mousemove", *grab)
    time.sleep(0.2)
    xdotool("mousedown", "1")
    for step in range(1, 11):
        time.sleep(0.05)
        xdotool("mousemove", grab[0] + dx * step // 10, grab[1] + dy * step // 10)
    time.sleep(0.2)
    xdotool("mouseup", "1")
    return x + dx, y + dy


def case_window_manager_linux(args):
    """Under a window manager: the drag is the manager's own move, and its close ends with 0."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    clock = None
    try:
        probe = xdisplay.Display()
        root = probe.screen().root
        check_atom = probe.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_for("the window manager", lambda: root.get_full_property(check_atom, X.AnyPropertyType))
        probe.close()
        clock = Clock(args.exe, None)
        clock.wait_window()
        wait_for("the first good skin's dial", lambda: dial_shows(clock, "B Small"))
        moved = drag_by(clock, -80, -50)
        wait_for("the window to follow the drag", lambda: clock.geometry()[:2] == moved, 5)
        time.sleep(1.5)
        check(clock.geometry()[:2] == moved, "a tick moved the window back")
        d = clock.display
        close = event.ClientMessage(window=d.create_resource_object("window", clock.window),
                                    client_type=d.intern_atom("_NET_CLOSE_WINDOW"),
                                    data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        d.screen().root.send_event(close, event_mask=X.SubstructureRedirectMask |
                                   X.SubstructureNotifyMask)
        d.flush()
        check(clock.wait_exit() == 0, "a close by the window manager did not end with 0")
    finally:
        if clock:
            clock.close()
        wm.kill()
        wm.wait(timeout=10)


def case_interrupt_linux(args):
    clock = Clock(args.exe, None)
    try:
        expect_first_good_skin_centred(clock)
        clock.process.send_signal(signal.SIGINT)
        check(clock.wait_exit() == 0, "SIGINT did not end with 0")
    finally:
        clock.close()


def case_no_theme(args):
    clock = Clock(args.exe, args.helper, theme=False)
    try:
        box = wait_for("the failure box", lambda: clock.find("Error"), timeout=30)
        check(clock.find() is None, "the clock was shown without a skin")
        check(clock.process.poll() is None, "ended before the box was closed")
        xdotool("windowfocus", box)
        time.sleep(0.3)
        xdotool("key", "Return")
        check(clock.wait_exit() == 255, "did not end with -1")
    finally:
        clock.close()


class OwnWine:
    """A wine prefix and server of the measurement's own, up with its desktop before the clock
    starts. clockmeter ends every process that its run starts: a desktop process started there
    would take other tests' windows with it, and one starting during the run replaces the clock's
    X window."""

    def __init__(self, args):
        self.prefix = (os.environ.get("WINEPREFIX") or args.wineprefix or "/tmp/skinclock-wine") + "-ticks"
        self.env = dict(os.environ, WINEPREFIX=self.prefix)
        if not (Path(self.prefix) / "system.reg").exists():
            self.run(["wineboot", "-i"])
            self.run(["wineserver", "-w"])
        self.run(["sh", "-c", "wineserver -p; wine cmd /c exit"])
        # Any window lookup brings up the desktop; the helper finds nothing and ends.
        self.run(["wine", str(args.helper), "ClockWndCls", "0", "0", "0"])

    def run(self, command):
        subprocess.run(command, timeout=120, env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        self.run(["wineserver", "-k"])


def case_ticks(args):
    """Over 30 s the face redraws once a second, none skipped, measured from outside."""
    folder = Path(tempfile.mkdtemp(prefix="skinclock-ticks-"))
    wine = None
    try:
        exe = folder / args.exe.name
        shutil.copy2(args.exe, exe)
        make_fixture.write(folder / "Theme")
        report = folder / "ticks.json"
        command = [str(exe)]
        env = dict(os.environ)
        if exe.suffix == ".exe":
            command = ["wine", str(exe)]
            wine = OwnWine(args)
            env = wine.env
        subprocess.run([str(args.clockmeter), "--seconds", "30", "--warmup", "5",
                        "--display-base", str(args.display_base), "--json", str(report), "--",
                        *command], check=True, timeout=150, cwd=folder, env=env,
                       stdin=subprocess.DEVNULL)
        figures = json.loads(report.read_text())
        check(figures.get("status") == "ok", "clockmeter status %r" % figures.get("status"))
        redraws = figures["redraws"]
        print("redraws/s %.3f, phase median %.1f ms p95 %.1f ms, skipped %d, double %d" % (
            redraws["per_s"], redraws["phase_ms"]["median"], redraws["phase_ms"]["p95"],
            redraws["skipped_seconds"], redraws["double_redraws"]))
        check(redraws["skipped_seconds"] == 0, "skipped seconds")
        check(redraws["double_redraws"] == 0, "seconds drawn twice")
        check(abs(redraws["per_s"] - 1.0) < 0.05, "not one redraw a second")
    finally:
        if wine:
            wine.close()
        shutil.rmtree(folder, ignore_errors=True)


CASES = {
    "menu_linux": case_menu_linux,
    "commands_windows": case_commands_windows,
    "escape": case_escape,
    "interrupt_linux": case_interrupt_linux,
    "window_manager_linux": case_window_manager_linux,
    "drag": case_drag,
    "no_theme": case_no_theme,
    "ticks": case_ticks,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--exe", type=Path, required=True)
    parser.add_argument("--helper")
    parser.add_argument("--clockmeter", type=Path)
    parser.add_argument("--display-base", type=int, default=150)
    parser.add_argument("--wineprefix", help="used when WINEPREFIX is not set")
    args = parser.parse_args()
    if args.wineprefix and not os.environ.get("WINEPREFIX"):
        os.environ["WINEPREFIX"] = args.wineprefix
    os.environ.setdefault("WINEDEBUG", "-all")
    os.environ.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    try:
        CASES[args.case](args)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
