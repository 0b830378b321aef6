#!/usr/bin/python3
"""End-to-end checks of the real clock on the X display in $DISPLAY.

  e2e.py CASE --exe PROGRAM [--helper post_message.exe] [--clockmeter PATH] [--wineprefix DIR]

PROGRAM is the built skinclock (a .exe runs under wine). Each case copies it into a temporary
folder with a fixture Theme beside it, drives it from outside with xdotool (and, for the Windows
build, a helper that posts window messages), checks what a user would see and the exit code, and
kills whatever it started. Every X display a case starts takes its number from the run's range,
SKINCLOCK_DISPLAYS (FIRST-LAST, as ./dev exports it), else from 150-199."""

import argparse
import contextlib
import json
import math
import os
import queue
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from pathlib import Path

from Xlib import X, display as xdisplay
from Xlib.ext import damage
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
# What the Linux clock says at start where no notification area is there to show its icon.
NO_TRAY_LINE = ("skinclock: no system tray here; the skin menu is on the clock's right mouse "
                "button")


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


def display_range():
    """The X display numbers this run may take."""
    try:
        first, last = (int(n) for n in os.environ.get("SKINCLOCK_DISPLAYS", "").split("-"))
        if 0 <= first <= last:
            return first, last
    except ValueError:
        pass
    return 150, 199


def display_in_use(number):
    """True while a running X server holds the number: its lock file names a live process. A
    lock or socket that a server left behind does not count; the next server replaces both."""
    try:
        pid = int(Path("/tmp/.X%d-lock" % number).read_text().strip())
    except FileNotFoundError:
        return False
    except (OSError, ValueError):
        return True  # not ours to judge
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def start_x_server(command, first=None):
    """Starts the X server `command` (display number appended) on the first number of the run's
    range, from `first` on, that no live server holds and that it could take: two servers
    starting at once may pick the same one, and then one of them ends at once. Returns the
    process and the display's name."""
    low, high = display_range()
    for number in range(max(low, first or low), high + 1):
        if display_in_use(number):
            continue
        process = subprocess.Popen(command + [":%d" % number], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = Path("/tmp/.X11-unix/X%d" % number)
        lock = Path("/tmp/.X%d-lock" % number)
        end = time.time() + 15
        while process.poll() is None and time.time() < end:
            try:
                if socket.exists() and int(lock.read_text().strip()) == process.pid:
                    return process, ":%d" % number
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        stop_x_server(process)
    raise Failure("no free X display in %d-%d" % (low, high))


def stop_x_server(process):
    """Ends the server so that it removes its own socket and lock file."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=10)


def run(command, timeout=30, **options):
    """Runs a program that must succeed; when it does not, the failure carries what it said."""
    done = subprocess.run(command, timeout=timeout, stdin=subprocess.DEVNULL,
                          capture_output=True, **options)
    if done.returncode != 0:
        raise Failure("%s ended with %d: %s" % (Path(command[0]).name, done.returncode,
                                                done.stderr.decode(errors="replace").strip()))
    return done.stdout


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=20).stdout.strip()


def program_folder(exe, prefix, theme=True):
    """A new folder holding a copy of the program and, unless `theme` is false, a Theme beside
    it: the fixture one, or what `theme` (a callable) writes there. Returns the folder and the
    copy's path."""
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    copy = folder / exe.name
    shutil.copy2(exe, copy)
    if callable(theme):
        theme(folder / "Theme")
    elif theme:
        make_fixture.write(folder / "Theme")
    return folder, copy


class Clock:
    """One run of the program in a folder of its own."""

    def __init__(self, exe, helper, theme=True, env=None):
        self.windows = exe.suffix == ".exe"
        self.folder, self.exe = program_folder(exe, "skinclock-e2e-", theme)
        self.helper = None
        if helper:
            self.helper = self.folder / Path(helper).name
            shutil.copy2(helper, self.helper)
        command = ["wine", str(self.exe)] if self.windows else [str(self.exe)]
        self.errors = self.folder / "stderr.txt"
        with open(self.errors, "wb") as errors:
            self.process = subprocess.Popen(command, cwd=self.folder,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=errors, start_new_session=True, env=env)
        self.connect()

    def connect(self):
        """The test's own connection to the display; without one, nothing is left running."""
        self.window = None
        self.display = None
        try:
            self.display = xdisplay.Display()
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)
        if self.display:
            self.display.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def said(self):
        """The lines the program wrote to its standard error so far."""
        return self.errors.read_text(errors="replace").splitlines()

    def menus(self):
        """The program's open menus: its shown top-level windows that no window manager may
        handle and that are not a tooltip or the tray's balloon; a docked icon is the tray's
        child (under wine, any shown window of the program but the clock's)."""
        found = xdotool("search", "--onlyvisible", "--class", "^skinclock(\\.exe)?$").split()
        if self.windows:
            return [int(w) for w in found if int(w) != self.window]
        menus = []
        for w in found:
            try:
                window = self.display.create_resource_object("window", int(w))
                popup = (window.get_attributes().override_redirect and
                         window.query_tree().parent == self.display.screen().root)
                kind = window.get_full_property(self.display.intern_atom("_NET_WM_WINDOW_TYPE"),
                                                X.AnyPropertyType)
            except Exception:  # gone meanwhile
                continue
            tips = {self.display.intern_atom("_NET_WM_WINDOW_TYPE_" + name)
                    for name in ("TOOLTIP", "NOTIFICATION")}
            if popup and int(w) != self.window and not (kind and tips.intersection(kind.value)):
                menus.append(int(w))
        return menus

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

    def image(self, area=None):
        """The window's pixels (or those of a screen rectangle) as the screen shows them: rows
        of (r, g, b)."""
        x, y, w, h = area or self.geometry()
        data = self.display.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
        return [[(data[(row * w + col) * 4 + 2], data[(row * w + col) * 4 + 1],
                  data[(row * w + col) * 4]) for col in range(w)] for row in range(h)]

    def focus(self, window=None):
        """Gives the window (the clock's) the keyboard focus and waits until it has it."""
        window = window or self.window
        xdotool("windowfocus", window)
        wait_for("the focus on window %d" % window,
                 lambda: xdotool("getwindowfocus") == str(window), 5)

    def settle(self, redraws=2):
        """Waits for the window's next `redraws` redraws: the program's event loop has come round
        since whatever was sent to it before, so a check that nothing changed, made next, comes
        after the program had its chance to change it."""
        watch = Redraws(self.window)
        try:
            watch.next_after(redraws - 1, timeout=redraws + 3.0)
        except Failure:
            check(self.process.poll() is None, "the program ended")
            raise
        finally:
            watch.close()

    def wait_exit(self, timeout=15):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        if code != 0:  # what it said may tell why (a sanitizer's report, say)
            print("\n".join(["the program ended with %d, saying:" % code] + self.said()[-40:]))
        return code & 0xFF

    def post(self, message, wparam=0, lparam=0):
        check(self.helper is not None, "no helper to post with")
        run(["wine", str(self.helper), "ClockWndCls", str(message), str(wparam), str(lparam)])


def dial_shows(clock, skin, looks=None):
    """True when the window has the skin's dial size and its colour on the dial's outer ring;
    `looks` (size, colour) for a skin that is not of the fixture Theme."""
    x, y, w, h = clock.geometry()
    size, want = looks or (SKIN_SIZES[skin], SKIN_COLOURS[skin])
    if (w, h) != (size, size):
        return False
    r = int(size * 0.46)
    points = [(x + w // 2 + dx, y + h // 2 + dy) for dx, dy in ((r, 0), (-r, 0), (0, r), (0, -r))]
    return all(max(abs(a - b) for a, b in zip(clock.pixel(px, py), want)) <= 8 for px, py in points)


def second_needle(clock, skin="B Small"):
    """The second that the second needle points at, read on a ring that only that needle reaches
    (the minute needle ends at 0.35 of the dial, the second needle at 0.4); None when no needle
    pixel lies on it."""
    pixels = clock.image()
    size = SKIN_SIZES[skin]
    radius = size * 0.375 - 4
    sx = sy = 0.0
    for step in range(720):
        angle = math.radians(step / 2)  # clockwise from twelve o'clock
        px = int(size / 2 + radius * math.sin(angle))
        py = int(size / 2 - radius * math.cos(angle))
        if min(pixels[py][px]) > 200:
            sx += math.sin(angle)
            sy += math.cos(angle)
    if sx == sy == 0.0:
        return None
    return round(math.degrees(math.atan2(sx, sy)) / 6) % 60


def seconds_apart(a, b):
    return min((a - b) % 60, (b - a) % 60)


class Redraws:
    """The clock window's redraws, told from outside by the server's damage reports; reports
    less than 20 ms apart belong to one redraw."""

    def __init__(self, window):
        self.display = xdisplay.Display()
        self.display.damage_query_version()
        self.notify = self.display.query_extension("DAMAGE").first_event + damage.DamageNotifyCode
        self.display.create_resource_object("window", window).damage_create(
            damage.DamageReportRawRectangles)
        self.display.flush()
        self.times = []
        self.last = 0.0

    def pump(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            while self.display.pending_events():
                if self.display.next_event().type == self.notify:
                    now = time.time()
                    if now - self.last > 0.02:
                        self.times.append(now)
                    self.last = now
            select.select([self.display.fileno()], [], [], max(0.0, min(0.05, end - time.time())))

    def next_after(self, count, timeout=2.0):
        """Waits for redraw number `count` (0-based) and returns its time."""
        end = time.time() + timeout
        while len(self.times) <= count and time.time() < end:
            self.pump(0.02)
        check(len(self.times) > count, "no redraw came")
        return self.times[count]

    def close(self):
        self.display.close()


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


def switch_and_check(clock, choose, skin, corner, looks=None):
    choose()
    wait_for(skin + " in use", lambda: dial_shows(clock, skin, looks))
    x, y, _, _ = clock.geometry()
    check((x, y) == corner, "top-left moved on a switch: %r, was %r" % ((x, y), corner))


def refused_changes_nothing(clock, choose, current):
    before = clock.geometry()
    choose()
    clock.settle()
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


class IconClicks:
    """Clicks on a docked icon, each 8 pixels from the one before: Qt takes a click within 5
    pixels of the last and inside the double-click time for a double click, which opens no
    menu."""

    def __init__(self, centre):
        self.centre = centre
        self.count = 0

    def click(self, button):
        d = 4 if self.count % 2 else -4
        self.count += 1
        xdotool("mousemove", self.centre[0] + d, self.centre[1] + d)
        xdotool("click", button)


def menu_choose(clock, open_menu, position):
    """Opens the menu and picks the entry `position` (1-based, separators not counted) once the
    menu shows."""
    # A menu just chosen from may still be closing; the same window shows again when reopened.
    wait_for("the last menu to close", lambda: not clock.menus(), 5)
    open_menu()
    wait_for("the menu", clock.menus, 10)
    xdotool("key", *["Down"] * position, "Return")


# The cases.

def case_menu_linux(args):
    tray = TrayHost()
    clock = Clock(args.exe, None)
    try:
        corner = expect_first_good_skin_centred(clock)
        icon = IconClicks(tray.docked())

        def open_menu():
            icon.click(3)

        # Menu order is the listing order: entry 3 is C Large, entry 1 the broken skin.
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 3), "C Large", corner)
        refused_changes_nothing(clock, lambda: menu_choose(clock, open_menu, 1), "C Large")
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 4), "D Rock & Roll", corner)
        # A left click opens the same menu.

        def open_with_left():
            icon.click(1)

        switch_and_check(clock, lambda: menu_choose(clock, open_with_left, 2), "B Small", corner)
        menu_choose(clock, open_menu, SKIN_COUNT + 1)  # Exit, after the separator
        check(clock.wait_exit() == 0, "Exit did not end with 0")
        check(NO_TRAY_LINE not in clock.said(), "said there was no tray beside a tray")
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
        switch_and_check(clock, lambda: menu_choose(
            clock, lambda: clock.post(WM_TRAY_NOTIFY, 101, WM_RBUTTONUP), 2), "B Small", corner)
        # A restarted shell's broadcast is answered, and the clock runs on.
        clock.post(-1, 0, 0)
        clock.settle()
        check(clock.process.poll() is None, "TaskbarCreated ended the program")
        clock.post(WM_COMMAND, EXIT_ID)
        check(clock.wait_exit() == 0, "Exit did not end with 0")
    finally:
        clock.close()


def case_menu_windows(args):
    """The menu opened as the shell opens it, by the icon's message: a click elsewhere and Escape
    each close it, and it opens again, at the cursor, and works, each time."""
    clock = Clock(args.exe, args.helper)
    try:
        corner = expect_first_good_skin_centred(clock)
        WM_TRAY_NOTIFY, WM_LBUTTONUP, WM_RBUTTONUP = 0x8044, 0x0202, 0x0205

        menus = clock.menus
        def open_at(x, y, button):
            xdotool("mousemove", x, y)
            clock.post(WM_TRAY_NOTIFY, 101, button)
            menu = wait_for("the menu", lambda: menus(), 10)[0]
            at = clock.geometry(menu)[:2]
            check(at == (x, y), "the menu opened at %r, not at the cursor %r" % (at, (x, y)))

        def closed(how):
            wait_for("the menu to close on " + how, lambda: not menus(), 5)
            check(clock.process.poll() is None, "the program ended on " + how)
            check(dial_shows(clock, "B Small"), "the face changed on " + how)

        open_at(200, 150, WM_RBUTTONUP)
        xdotool("mousemove", 900, 80)
        xdotool("click", "1")
        closed("a click elsewhere")
        open_at(700, 120, WM_LBUTTONUP)
        xdotool("key", "Escape")
        closed("Escape")
        # Opened a third time, it still chooses: entry 3 is C Large.
        switch_and_check(clock, lambda: menu_choose(
            clock, lambda: open_at(150, 100, WM_RBUTTONUP), 3), "C Large", corner)
        check(not menus(), "the menu stayed open after a choice")
        clock.post(0x0111, EXIT_ID)  # WM_COMMAND
        check(clock.wait_exit() == 0, "Exit did not end with 0")
    finally:
        clock.close()


def case_escape(args):
    clock = Clock(args.exe, args.helper)
    try:
        expect_first_good_skin_centred(clock)
        clock.focus()
        xdotool("key", "Escape")
        check(clock.wait_exit() == 0, "Escape did not end with 0")
    finally:
        clock.close()


def case_escape_elsewhere_linux(args):
    """An Escape pressed on the clock whose release goes elsewhere ends nothing later: not when the
    focus moved away before the release and a stray release comes back, and not when a menu
    opened before it. The next Escape pressed and released on the clock ends it."""
    clock = Clock(args.exe, None)
    other = None
    try:
        expect_first_good_skin_centred(clock)
        screen = clock.display.screen()
        other = screen.root.create_window(5, 5, 60, 60, 0, screen.root_depth,
                                          background_pixel=screen.white_pixel)
        other.map()
        clock.display.sync()
        clock.focus()
        xdotool("keydown", "Escape")
        clock.focus(other.id)
        clock.settle()  # the clock has seen its focus go
        xdotool("keyup", "Escape")
        clock.focus()
        xdotool("keyup", "Escape")
        clock.settle()
        check(clock.process.poll() is None, "a release after the focus came back ended the clock")
        xdotool("keydown", "Escape")
        x, y, _, _ = clock.geometry()
        xdotool("mousemove", x + 40, y + 40)
        xdotool("click", "3")
        wait_for("the menu", clock.menus, 10)
        xdotool("keyup", "Escape")
        xdotool("key", "Escape")
        wait_for("the menu to close", lambda: not clock.menus(), 5)
        clock.settle()
        check(clock.process.poll() is None, "the Escape that closed the menu ended the clock")
        clock.focus()
        xdotool("key", "Escape")
        check(clock.wait_exit() == 0, "Escape on the clock did not end it with 0")
    finally:
        if other:
            other.destroy()
        clock.close()


def case_drag(args):
    clock = Clock(args.exe, args.helper)
    try:
        expect_first_good_skin_centred(clock)
        moved = drag_by(clock, -80, -50)
        wait_for("the window to follow the drag", lambda: clock.geometry()[:2] == moved, 5)
        clock.settle()  # the ticks that follow redraw where the window now is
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
    with clock_under_openbox(args) as clock:
        moved = drag_by(clock, -80, -50)
        wait_for("the window to follow the drag", lambda: clock.geometry()[:2] == moved, 5)
        clock.settle()
        check(clock.geometry()[:2] == moved, "a tick moved the window back")
        d = clock.display
        close = event.ClientMessage(window=d.create_resource_object("window", clock.window),
                                    client_type=d.intern_atom("_NET_CLOSE_WINDOW"),
                                    data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        d.screen().root.send_event(close, event_mask=X.SubstructureRedirectMask |
                                   X.SubstructureNotifyMask)
        d.flush()
        check(clock.wait_exit() == 0, "a close by the window manager did not end with 0")


def case_interrupt_linux(args):
    clock = Clock(args.exe, None)
    try:
        expect_first_good_skin_centred(clock)
        clock.process.send_signal(signal.SIGINT)
        check(clock.wait_exit() == 0, "SIGINT did not end with 0")
    finally:
        clock.close()


def bus_daemons(home):
    """The process ids of the session-bus programs running now with `home` as their HOME: those
    a clock given that home started, and not another run's on the same machine."""
    found = set()
    mark = b"HOME=" + str(home).encode() + b"\0"
    for entry in Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and (entry / "comm").read_text().strip() in (
                    "dbus-daemon", "dbus-launch") and mark in (entry / "environ").read_bytes():
                found.add(int(entry.name))
        except OSError:  # gone meanwhile
            pass
    return found


def case_no_session_bus_linux(args):
    """With no session bus named (a console login, a bare X session) the clock starts none of its
    own: it writes nothing to the home or the runtime folder and leaves no process behind; it runs
    on without StatusNotifier."""
    home = Path(tempfile.mkdtemp(prefix="skinclock-home-"))
    runtime = Path(tempfile.mkdtemp(prefix="skinclock-runtime-"))
    env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    env.update(HOME=str(home), XDG_RUNTIME_DIR=str(runtime))
    before = bus_daemons(home)
    clock = Clock(args.exe, None, env=env)
    try:
        expect_first_good_skin_centred(clock)
        check(NO_TRAY_LINE in clock.said(), "did not say where the menu is: %r" % clock.said())
        clock.process.send_signal(signal.SIGTERM)
        check(clock.wait_exit() == 0, "SIGTERM did not end with 0")
        left = bus_daemons(home) - before
        for pid in left:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGTERM)
        written = [str(p) for folder in (home, runtime) for p in folder.rglob("*")]
        check(not written, "the clock wrote %r" % written)
        check(not left, "session-bus programs left running: %r" % sorted(left))
    finally:
        clock.close()
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def case_no_theme(args):
    clock = Clock(args.exe, args.helper, theme=False)
    try:
        box = wait_for("the failure box", lambda: clock.find("Error"), timeout=30)
        check(clock.find() is None, "the clock was shown without a skin")
        check(clock.process.poll() is None, "ended before the box was closed")
        if not clock.windows:  # the box's words are not to be read under wine; stderr here
            said = "\n".join(clock.said())
            theme = str(clock.folder / "Theme") + "/"
            for words in ("skinclock: Failed to load skin", theme, "skinclock/Theme/",
                          "skinclock-skin check FOLDER"):
                check(words in said, "stderr does not say %r: %r" % (words, said))
            check(NO_TRAY_LINE not in said, "told where the menu is on a clock about to quit")
        clock.focus(box)
        xdotool("key", "Return")
        check(clock.wait_exit() == 255, "did not end with -1")
    finally:
        clock.close()


FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def case_time_jump_linux(args):
    """The wall clock set forward and back while the clock runs, as by hand or by a time
    service: the first redraw after each jump shows the new time, and the ticks that follow fall
    just after the new clock's whole seconds, once a second. Jumps of part of a second show
    whether the ticks follow the wall clock or merely count intervals. Only the clock's process
    sees the faked time. Setting the real clock cancels the clock's wait on its wall-clock timer;
    a faked jump cannot, so the wake comes when the old time said and the clock must see for
    itself that the second it shows is no longer current."""
    folder = Path(tempfile.mkdtemp(prefix="skinclock-time-"))
    offset_file = folder / "offset"
    offset_file.write_text("+0\n")
    env = dict(os.environ, LD_PRELOAD=FAKETIME, FAKETIME_TIMESTAMP_FILE=str(offset_file),
               FAKETIME_NO_CACHE="1", FAKETIME_DONT_FAKE_MONOTONIC="1",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    clock = Clock(args.exe, None, env=env)
    redraws = None
    try:
        expect_first_good_skin_centred(clock)
        redraws = Redraws(clock.window)
        redraws.pump(1.2)
        offset = 0.0
        # Forward 25.5 s, back an hour and 17.25 s, then to the true time again.
        for jump_to in (0.0, 25.5, -3617.25, 0.0):
            # Half way between two ticks of the clock as it now runs.
            redraws.pump((1.5 - (time.time() + offset) % 1.0) % 1.0)
            staged = folder / "offset.new"
            staged.write_text("%+.2f\n" % jump_to)
            os.replace(staged, offset_file)
            offset = jump_to
            first = len(redraws.times)
            redraws.next_after(first)
            redraws.pump(0.15)
            shown = second_needle(clock)
            expected = int(time.time() + offset) % 60
            check(shown is not None and seconds_apart(shown, expected) <= 1,
                  "after a jump to %+.2f s the needle shows second %r, not %d" %
                  (offset, shown, expected))
            redraws.pump(2.2)
            after = redraws.times[first + 1:]
            phases = ["%.3f" % ((t + offset) % 1.0) for t in after]
            print("offset %+.2f: ticks at %s past the second" % (offset, ", ".join(phases)))
            check(len(after) >= 2, "too few ticks after the jump: %d" % len(after))
            check(all((t + offset) % 1.0 < 0.2 for t in after),
                  "ticks not just after the whole seconds: %s" % phases)
            check(all(0.8 < b - a < 1.2 for a, b in zip(after, after[1:])),
                  "not one tick a second after the jump")
        check(clock.process.poll() is None, "the clock ended")
    finally:
        if redraws:
            redraws.close()
        clock.close()
        shutil.rmtree(folder, ignore_errors=True)


def case_tray_restart_linux(args):
    """The notification area goes away and a new one starts: the icon docks into the new one,
    and its menu works there."""
    tray = TrayHost()
    clock = Clock(args.exe, None)
    try:
        expect_first_good_skin_centred(clock)
        tray.docked()
        tray.close()
        clock.settle()
        check(clock.process.poll() is None, "the clock ended with its tray host")
        tray = TrayHost()
        icon = IconClicks(tray.docked())

        def open_menu():
            icon.click(3)

        menu_choose(clock, open_menu, SKIN_COUNT + 1)  # Exit
        check(clock.wait_exit() == 0, "Exit from the new icon did not end with 0")
    finally:
        clock.close()
        tray.close()


class NestedDisplay:
    """An X server inside the test display whose screen can be resized like a real one's (the
    virtual framebuffer offers one size only). Sets DISPLAY to it until closed."""

    def __init__(self, width, height):
        self.outer = os.environ["DISPLAY"]
        self.process, self.name = start_x_server(
            ["Xephyr", "-screen", "%dx%d" % (width, height), "-nolisten", "tcp", "-noreset"])
        os.environ["DISPLAY"] = self.name

    def resize(self, width, height):
        run(["xrandr", "-s", "%dx%d" % (width, height)])

    def close(self):
        os.environ["DISPLAY"] = self.outer
        stop_x_server(self.process)


def case_display_change(args):
    """The screen made smaller under the clock, as when a monitor goes or the resolution drops:
    a clock left wholly out of sight comes back centred on the screen; one still partly in sight
    stays where it was put."""
    nested = NestedDisplay(1600, 1200) if not args.helper else None
    clock = Clock(args.exe, args.helper)
    try:
        expect_first_good_skin_centred(clock)
        _, _, w, h = clock.geometry()

        def move(x, y):
            if clock.windows:
                clock.post(-2, x, y)
            else:
                xdotool("windowmove", clock.window, x, y)
            wait_for("the move", lambda: clock.geometry()[:2] == (x, y), 5)

        def display_change(width, height):
            if nested:
                nested.resize(width, height)
            else:  # what the system sends when the monitors change
                WM_DISPLAYCHANGE = 0x007E
                clock.post(WM_DISPLAYCHANGE, 32, (height << 16) | width)

        sw, sh = screen_size(clock)
        small = (1024, 768) if nested else (sw, sh)
        # Partly in sight after the change: left alone.
        partly = (small[0] - 40, small[1] - 40)
        move(*partly)
        display_change(*small)
        clock.settle()
        check(clock.geometry()[:2] == partly, "a clock still in sight was moved: %r" %
              (clock.geometry(),))
        if nested:
            nested.resize(1600, 1200)
            clock.settle()
        # Wholly out of sight after the change: centred again on the screen.
        if nested:
            move(small[0] + 100, 100)  # on the screen until it shrinks
        else:
            move(sw + 500, sh + 500)
        display_change(*small)
        centred = ((small[0] - w) // 2, (small[1] - h) // 2)
        wait_for("the clock centred again", lambda: clock.geometry()[:2] == centred, 5)
        wait_for("the face drawn there", lambda: dial_shows(clock, "B Small"), 5)
        check(clock.process.poll() is None, "the clock ended")
    finally:
        clock.close()
        if nested:
            nested.close()

def read_png(path, mode="rgba"):
    """The picture's rows of pixels, each a tuple of the channels `mode` names."""
    size = run(["/usr/bin/convert", str(path), "-format", "%w %h", "info:"]).split()
    w, h, n = int(size[0]), int(size[1]), len(mode)
    data = run(["/usr/bin/convert", str(path), "-depth", "8", mode + ":-"])
    return [[tuple(data[(row * w + col) * n:(row * w + col + 1) * n]) for col in range(w)]
            for row in range(h)]


def rendered_face(tool, skin_folder, second_of_day):
    """The face `skinclock-skin render` composes for the local time, as rows of (r, g, b, a),
    straight alpha."""
    out = Path(tempfile.mkdtemp(prefix="skinclock-render-"))
    try:
        stamp = time.strftime("%H:%M:%S", time.gmtime(second_of_day))
        run([str(tool), "render", str(skin_folder), "--time", stamp, "-o", str(out / "face.png")],
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        return read_png(out / "face.png")
    finally:
        shutil.rmtree(out, ignore_errors=True)


def shot_within_one_second(clock):
    """A screenshot of the clock taken well inside one second of the wall clock, after that
    second's redraw, and the local second of the day it shows."""
    for _ in range(20):
        now = time.time()
        if 0.25 < now % 1.0 < 0.6:
            pixels = clock.image()
            if int(time.time()) == int(now):
                local = time.localtime(int(now))
                return pixels, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec
        time.sleep(0.1)
    raise Failure("no screenshot within one second")


def case_scaled_linux(args):
    """On a screen scaled by 2 (either way Qt is told), one face pixel is one screen pixel: the
    window is the dial's size in screen pixels and shows the face the skin tool renders for the
    same second, its transparent pixels the desktop."""
    for scale in ({"QT_SCALE_FACTOR": "2"}, {"QT_SCREEN_SCALE_FACTORS": "2"}):
        clock = Clock(args.exe, None, env=dict(os.environ, **scale))
        try:
            clock.wait_window()
            size = SKIN_SIZES["B Small"]
            wait_for("the dial's size in screen pixels",
                     lambda: clock.geometry()[2:] == (size, size), timeout=10)
            x, y, _, _ = clock.geometry()
            desktop = clock.pixel(x - 2, y - 2)
            clock.settle(1)
            shown, second = shot_within_one_second(clock)
            face = rendered_face(args.tool, clock.folder / "Theme" / "B Small", second)
            check(len(face) == size and len(face[0]) == size, "the tool rendered another size")
            wrong = [(col, row) for row in range(size) for col in range(size)
                     if shown[row][col] != (face[row][col][:3] if face[row][col][3] >= 128
                                            else desktop)]
            check(not wrong, "%r: %d pixels differ from the rendered face, first at %r" %
                  (scale, len(wrong), wrong[:1]))
        finally:
            clock.close()


def soft_edged_theme(theme):
    """One skin: a mid-blue disc whose outer 4 pixels fade out, and short needles."""
    folder = Path(theme) / "Soft"
    folder.mkdir(parents=True)
    size = 120
    r = size / 2

    def dial(x, y):
        edge = r - math.hypot(x + 0.5 - r, y + 0.5 - r)
        alpha = max(0, min(255, int(edge * 64)))
        return (90, 140, 200, alpha)

    (folder / "dial.png").write_bytes(make_fixture.png(size, size, dial))
    for name, width, length in (("hour", 6, 25), ("minute", 4, 35), ("second", 2, 40)):
        (folder / (name + ".png")).write_bytes(make_fixture.needle(width, length))
    (folder / "setting.xml").write_text(make_fixture.SETTING.format(c=size // 2, h=21, m=31, s=36))


def case_soft_edge_linux(args):
    """Without a compositor, over a light desktop, a dial's soft rim shows no dark ring: no
    pixel there is darker than both the dial and the desktop."""
    # A light desktop: a window over the whole screen, mapped before the clock, so beneath it.
    backdrop_display = xdisplay.Display()
    screen = backdrop_display.screen()
    backdrop = screen.root.create_window(
        0, 0, screen.width_in_pixels, screen.height_in_pixels, 0, screen.root_depth,
        background_pixel=0xF0F0F0, override_redirect=True)
    backdrop.map()
    backdrop_display.sync()
    clock = Clock(args.exe, None, theme=soft_edged_theme)
    try:
        clock.wait_window()
        wait_for("the soft dial", lambda: clock.geometry()[2:] == (120, 120))
        clock.settle(1)
        x, y, w, h = clock.geometry()
        pixels = clock.image((x - 4, y - 4, w + 8, h + 8))
        dial, desktop = (90, 140, 200), (240, 240, 240)
        darker = []
        for row, line in enumerate(pixels):
            for col, pixel in enumerate(line):
                d = math.hypot(col - 4 + 0.5 - w / 2, row - 4 + 0.5 - h / 2)
                if w / 2 - 6 < d < w / 2 + 2 and sum(pixel) < min(sum(dial), sum(desktop)) - 6:
                    darker.append((col - 4, row - 4, pixel))
        check(not darker, "%d rim pixels darker than dial and desktop, e.g. %r" %
              (len(darker), darker[:3]))
        # The rim is cut, not dropped: the disc still reaches to within 2 pixels of its edge.
        check(pixels[4 + h // 2][4 + 2] == dial, "the dial's own colour does not reach its rim: %r" %
              (pixels[4 + h // 2][4 + 2],))
    finally:
        clock.close()
        backdrop_display.close()

def on_clock(clock, dx=40, dy=40):
    """Opens the menu with the right button on the clock, `dx`, `dy` from its top-left corner."""
    def open_menu():
        x, y, _, _ = clock.geometry()
        xdotool("mousemove", x + dx, y + dy)
        xdotool("click", "3")
    return open_menu


def case_menu_on_clock_linux(args):
    """With no notification area, the clock says once where its menu is, and its right button
    opens the tray's menu at the pointer: the same entries, in the same order, to the same
    effect. The Escape that closes the menu leaves the clock running."""
    clock = Clock(args.exe, None)
    try:
        corner = expect_first_good_skin_centred(clock)
        check(clock.said().count(NO_TRAY_LINE) == 1,
              "did not say once where the menu is: %r" % clock.said())
        open_menu = on_clock(clock)
        open_menu()
        menu = wait_for("the menu", clock.menus, 10)[0]
        at = clock.geometry(menu)[:2]
        check(at == (corner[0] + 40, corner[1] + 40), "the menu opened at %r, not at the pointer"
              % (at,))
        xdotool("key", "Escape")
        wait_for("the menu to close on Escape", lambda: not clock.menus(), 5)
        clock.settle()
        check(clock.process.poll() is None, "the Escape that closed the menu ended the clock")
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 3), "C Large", corner)
        refused_changes_nothing(clock, lambda: menu_choose(clock, open_menu, 1), "C Large")
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 4), "D Rock & Roll", corner)
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 2), "B Small", corner)
        menu_choose(clock, open_menu, SKIN_COUNT + 1)  # Exit, after the separator
        check(clock.wait_exit() == 0, "Exit did not end with 0")
    finally:
        clock.close()


class SessionBus:
    """A D-Bus session bus of the test's own, ended by its process id."""

    def __init__(self):
        said = run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                    "--print-pid=1"]).decode().split()
        self.address = next(w for w in said if ":" in w)
        self.pid = int(next(w for w in said if w.isdigit()))

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


@contextlib.contextmanager
def exported_menu(args, theme=True):
    """A clock beside a StatusNotifier watcher on a session bus of their own: gives the clock, the
    corner its first good skin was centred at, its item and its exported menu."""
    import dbus  # python3-dbus, for these cases only

    bus = SessionBus()
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
    watcher = subprocess.Popen([sys.executable, str(HERE / "sniwatcher.py")], env=env,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    clock = None
    try:
        check(watcher.stdout.readline().strip() == "READY", "the watcher did not start")
        clock = Clock(args.exe, None, theme=theme, env=env)
        corner = expect_first_good_skin_centred(clock)
        ready, _, _ = select.select([watcher.stdout], [], [], 15)
        check(ready, "no item registered with the watcher")
        line = watcher.stdout.readline().split()
        check(line[:1] == ["ITEM"], "the watcher said %r" % line)
        connection = dbus.bus.BusConnection(bus.address)
        item = connection.get_object(line[1], line[2])
        path = item.Get("org.kde.StatusNotifierItem", "Menu",
                        dbus_interface="org.freedesktop.DBus.Properties")
        check(path != "/NO_DBUSMENU", "the menu is not exported")
        yield clock, corner, item, dbus.Interface(connection.get_object(line[1], path),
                                                  "com.canonical.dbusmenu")
    finally:
        if clock:
            clock.close()
        watcher.stdin.close()
        watcher.wait(timeout=10)
        bus.close()


def case_status_notifier_linux(args):
    """A StatusNotifier tray, as most panels are now: the item says it is a menu, and the clock's
    menu is exported over D-Bus with the same entries as the menu on the clock (mnemonics marked
    the exported way); entries clicked there switch skins and Exit ends with 0. A host that asks
    the item for its menu instead (Activate, ContextMenu) has it open at the place it gives."""
    import dbus  # python3-dbus, for this case only

    with exported_menu(args) as (clock, corner, item, menu):
        check(NO_TRAY_LINE not in clock.said(), "said there was no tray beside a StatusNotifier one")
        check(item_property(item, "ItemIsMenu") == "1", "the item does not say it is a menu")

        def entries():
            """(identifier, text) of each entry as a panel reads them: the mnemonic mark is '_'
            there, and a separator has no text."""
            menu.AboutToShow(0)
            _, layout = menu.GetLayout(0, -1, [])
            return [(int(child[0]), None if child[1].get("type") == "separator"
                     else str(child[1].get("label", "")))
                    for child in layout[2]]

        texts = [text for _, text in entries()]
        check(texts == ["Use Skin [A Broken]", "Use Skin [B Small]", "Use Skin [C Large]",
                        "Use Skin [D Rock & Roll]", None, "_Exit"],
              "the exported menu holds %r" % texts)

        def marks():
            """Each skin entry's radio state as the panel reads it: 1 checked, 0 not."""
            menu.AboutToShow(0)
            _, layout = menu.GetLayout(0, -1, [])
            skins = [child[1] for child in layout[2]][:SKIN_COUNT]
            check(all(str(p.get("toggle-type", "")) == "radio" for p in skins),
                  "the skin entries are not radio items: %r" % skins)
            return [int(p.get("toggle-state", -1)) for p in skins]

        check(marks() == [0, 1, 0, 0], "B Small, in use, is not the one marked: %r" % marks())

        def click(position):
            identifier = entries()[position][0]
            menu.Event(identifier, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))

        switch_and_check(clock, lambda: click(2), "C Large", corner)
        check(marks() == [0, 0, 1, 0], "the mark did not move to C Large: %r" % marks())
        refused_changes_nothing(clock, lambda: click(0), "C Large")
        check(marks() == [0, 0, 1, 0], "a refused skin took the mark: %r" % marks())
        switch_and_check(clock, lambda: click(3), "D Rock & Roll", corner)

        def ask_for_menu(method, at):
            def open_menu():
                # The pointer elsewhere: a host on Wayland knows where the icon is, the clock not.
                xdotool("mousemove", 20, 20)
                getattr(item, method)(*at, dbus_interface="org.kde.StatusNotifierItem")
                menu_at = clock.geometry(wait_for("the menu", clock.menus, 10)[0])[:2]
                check(menu_at == at, "%s opened the menu at %r, not %r" % (method, menu_at, at))
            return open_menu

        switch_and_check(clock, lambda: menu_choose(clock, ask_for_menu("Activate", (300, 200)), 2),
                         "B Small", corner)
        switch_and_check(clock, lambda: menu_choose(clock, ask_for_menu("ContextMenu", (500, 90)),
                                                    3), "C Large", corner)
        click(5)
        check(clock.wait_exit() == 0, "Exit clicked over D-Bus did not end with 0")


def many_skins_theme(theme):
    """450 skins: s000 is B Small, s449 D Rock & Roll, and the ones between C Large."""
    make_fixture.write(theme / "fixture")
    for number in range(450):
        name = {0: "B Small", 449: "D Rock & Roll"}.get(number, "C Large")
        shutil.copytree(theme / "fixture" / name, theme / ("s%03d" % number))
    shutil.rmtree(theme / "fixture")


def case_many_skins_linux(args):
    """A long list of skins goes in lists of 200, exported over D-Bus as sub-menus, and one mark
    moves from list to list with the skin in use."""
    import dbus

    with exported_menu(args, theme=many_skins_theme) as (clock, corner, _, menu):

        def lists():
            """Each list's label and its entries' (identifier, label, toggle state)."""
            menu.AboutToShow(0)
            _, layout = menu.GetLayout(0, -1, [])
            found = []
            for child in layout[2]:
                if child[1].get("children-display") != "submenu":
                    continue
                menu.AboutToShow(child[0])
                _, sub = menu.GetLayout(child[0], -1, [])
                found.append((str(child[1].get("label")),
                              [(int(e[0]), str(e[1].get("label")), int(e[1].get("toggle-state", -1)))
                               for e in sub[2]]))
            return found

        def marked():
            return [label for _, entries in lists() for _, label, state in entries if state == 1]

        shown = lists()
        check([label for label, _ in shown] == ["Skins 1 to 200", "Skins 201 to 400",
                                                "Skins 401 to 450"],
              "the lists are %r" % [label for label, _ in shown])
        check([len(entries) for _, entries in shown] == [200, 200, 50],
              "the lists hold %r entries" % [len(entries) for _, entries in shown])
        check(marked() == ["Use Skin [s000]"], "marked at start: %r" % marked())

        def click(list_number, position):
            identifier = lists()[list_number][1][position][0]
            menu.Event(identifier, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))

        switch_and_check(clock, lambda: click(2, 49), "D Rock & Roll", corner)
        check(marked() == ["Use Skin [s449]"], "the mark did not move lists: %r" % marked())
        switch_and_check(clock, lambda: click(0, 1), "C Large", corner)
        check(marked() == ["Use Skin [s001]"], "the mark did not move back: %r" % marked())


class OwnSession:
    """An X display and a session bus of the case's own, named by DISPLAY and
    DBUS_SESSION_BUS_ADDRESS until closed."""

    NAMES = ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")

    def __init__(self, width=1024, height=768):
        self.saved = {name: os.environ.get(name) for name in self.NAMES}
        self.server, display_name = start_x_server(
            ["Xvfb", "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp",
             "-noreset"])
        try:
            self.bus = SessionBus()
        except BaseException:
            stop_x_server(self.server)
            raise
        os.environ["DISPLAY"] = display_name
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def close(self):
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self.bus.close()
        stop_x_server(self.server)


class LineHelper:
    """One of the test's own helpers (sniwatcher.py, notifyd.py, virtual_pointer), up once it
    says READY, saying what it sees a line at a time; `start` runs it (as Popen does)."""

    def __init__(self, helper, start=subprocess.Popen):
        helper = str(helper)
        command = [sys.executable, str(HERE / helper)] if helper.endswith(".py") else [helper]
        self.process = start(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        check(self.next_line(15) == ["READY"], "%s did not start" % helper)

    def next_line(self, timeout):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        check(ready, "no word from the helper in %g s" % timeout)
        return self.process.stdout.readline().split(maxsplit=1) or ["(ended)"]

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=10)


def notifications(service, count, timeout=5):
    """The next `count` notifications the service was given: (summary, body) each."""
    said = []
    for _ in range(count):
        kind, text = (service.next_line(timeout) + [""])[:2]
        check(kind == "NOTIFY", "the notification service said %r" % kind)
        app, summary, body = json.loads(text)
        check(app == "skinclock", "a notification from %r" % app)
        said.append((summary, body))
    return said


def registered_item(watcher, timeout=5):
    """The item the watcher saw register, as a D-Bus object on the session bus."""
    import dbus
    line = watcher.next_line(timeout)
    check(line[0] == "ITEM", "the watcher said %r" % line)
    service, path = line[1].split()
    return dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"]).get_object(service, path)


def item_property(item, name):
    return str(item.Get("org.kde.StatusNotifierItem", name,
                        dbus_interface="org.freedesktop.DBus.Properties"))


def case_tray_comes_later_linux(args):
    """A notification area that starts after the clock gets its icon within 5 s, of either kind:
    a StatusNotifier watcher on the session bus, or an XEmbed tray on the display; the stderr
    line about the right button came first, while there was neither. A StatusNotifier panel
    restarted gets the icon again."""
    for kind in ("StatusNotifier", "XEmbed"):
        session = OwnSession()
        clock = host = None
        try:
            clock = Clock(args.exe, None)
            expect_first_good_skin_centred(clock)
            wait_for("the line about the right button", lambda: NO_TRAY_LINE in clock.said(), 5)
            if kind == "XEmbed":
                host = TrayHost()
                host.docked(timeout=5)
                continue
            host = LineHelper("sniwatcher.py")
            item = registered_item(host)
            check(item_property(item, "Menu") != "/NO_DBUSMENU", "the menu is not exported")
            check(item_property(item, "Status") == "Active", "the icon is not Active")
            host.close()
            host = LineHelper("sniwatcher.py")
            registered_item(host)
            check(clock.said().count(NO_TRAY_LINE) == 1, "said %r" % clock.said())
        finally:
            if clock:
                clock.close()
            if host:
                host.close()
            session.close()


def misspelt_user_skin(data):
    """A user skin whose second needle's element is misspelt: listed, but refused."""
    skin = data / "skinclock" / "Theme" / "E Misspelt"
    make_fixture.write_skin(skin, 170, (220, 200, 40))
    setting = skin / "setting.xml"
    setting.write_text(setting.read_text().replace("secondNeedle>", "secondNeedel>"))


REFUSED_LINE = "skinclock: Skin not loaded: E Misspelt: "


def case_messages_linux(args):
    """What the clock has to say goes where the desktop can show it. With a notification service
    on the bus the start message and a refused choice's reason are notifications, the refusal
    also one stderr line; a StatusNotifier icon stays Active throughout, with a notification
    service or without; with neither a tray nor a notification service the refusal is on stderr
    alone. The skin in use stays."""
    data = Path(tempfile.mkdtemp(prefix="skinclock-data-"))
    misspelt_user_skin(data)
    env = {"XDG_DATA_HOME": str(data)}
    for notifier, tray in ((True, True), (False, True), (False, False)):
        session = OwnSession()
        clock = service = watcher = item = None
        try:
            if notifier:
                service = LineHelper("notifyd.py")
            if tray:
                watcher = LineHelper("sniwatcher.py")
            clock = Clock(args.exe, None, env=dict(os.environ, **env))
            expect_first_good_skin_centred(clock)
            if tray:
                item = registered_item(watcher)
            if notifier:
                check(notifications(service, 1) == [("The clock program is running",
                                                     "Use the context menu to switch skin")],
                      "the start message was not a notification")
            # Two redraws on: past the time a message shown as the icon's state would have set it.
            clock.settle()
            if item:
                check(item_property(item, "Status") == "Active", "the icon asks for attention")
            menu_choose(clock, on_clock(clock), SKIN_COUNT + 1)
            refused = wait_for("the refusal on stderr", lambda: [
                line for line in clock.said() if line.startswith(REFUSED_LINE)], 5)
            check(len(refused) == 1 and "secondNeedle" in refused[0],
                  "the refusal said %r" % refused)
            if notifier:
                summary, body = notifications(service, 1)[0]
                check((summary, "skinclock: Skin not loaded: " + body) == ("Skin not loaded",
                                                                          refused[0]),
                      "the notification said %r" % ((summary, body),))
            clock.settle()
            if item:
                check(item_property(item, "Status") == "Active", "the icon asks for attention")
            check(dial_shows(clock, "B Small"), "the refused skin changed the face")
            check(len([line for line in clock.said() if line.startswith(REFUSED_LINE)]) == 1,
                  "the refusal was said more than once: %r" % clock.said())
            check((NO_TRAY_LINE in clock.said()) == (not tray), "said %r" % clock.said())
        finally:
            if clock:
                clock.close()
            for helper in (service, watcher):
                if helper:
                    helper.close()
            session.close()
    shutil.rmtree(data, ignore_errors=True)


def compositor_running():
    probe = xdisplay.Display()
    try:
        owner = probe.get_selection_owner(probe.intern_atom("_NET_WM_CM_S0"))
        return owner != X.NONE
    finally:
        probe.close()


def case_compositor_shadow_linux(args):
    """Under the compositors that draw shadows (picom -c, xcompmgr -c) the desktop shows unshaded
    through the dial's transparent corners and beside the window, where a square shadow would
    lie."""
    compositors = {"picom": ["picom", "-c", "--backend", "xrender"], "xcompmgr": ["xcompmgr", "-c"]}
    missing = [name for name in compositors if not shutil.which(name)]
    if missing:
        raise Skipped("not installed: " + ", ".join(missing))
    for name, command in compositors.items():
        session = OwnSession()
        compositor = clock = None
        try:
            compositor = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for("the compositor", compositor_running, 10)
            clock = Clock(args.exe, None)
            expect_first_good_skin_centred(clock)
            x, y, w, h = clock.geometry()
            desktop = clock.pixel(5, 5)
            places = {"a transparent corner": (x + 3, y + 3),
                      "a corner, nearer the dial": (x + w - 20, y + h - 20),
                      "beside the left edge": (x - 4, y + h // 2),
                      "above the top edge": (x + w // 2, y - 4)}
            # Two redraws on: a shadow is drawn with the window's first frames.
            clock.settle()
            shots = os.environ.get("SKINCLOCK_E2E_SHOTS")
            if shots:
                run(["/usr/bin/import", "-window", "root", str(Path(shots) / (name + ".png"))])
            for place, (px, py) in places.items():
                seen = clock.pixel(px, py)
                check(max(abs(a - b) for a, b in zip(seen, desktop)) <= 4,
                      "under %s %s reads %r, the desktop %r" % (name, place, seen, desktop))
        finally:
            if clock:
                clock.close()
            if compositor:
                compositor.terminate()
                compositor.wait(timeout=10)
            session.close()


LXQT_PANEL = """[General]
__userfile__=true

[panel1]
plugins=sni
position=Bottom
panelSize=32
iconSize=24

[sni]
type=statusnotifier
"""

TINT2 = """panel_items = S
panel_position = bottom right horizontal
panel_size = 120 32
systray_icon_size = 24
"""


def statusnotifier_items(run_as=None):
    """The items that the StatusNotifier watcher on the session bus lists; None with no watcher
    or no host registered yet."""
    def get(name):
        said = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--reply-timeout=2000",
             "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
             "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
             "string:" + name], capture_output=True, text=True, timeout=10, **(run_as or {}))
        return said.stdout.split() if said.returncode == 0 else None
    host = get("IsStatusNotifierHostRegistered")
    if not host or "true" not in host:
        return None
    items = get("RegisteredStatusNotifierItems")
    return [word for word in items or [] if "/" in word]


def docked_icons():
    """The clock's icon windows that an XEmbed tray has taken in and shows."""
    probe = xdisplay.Display()
    try:
        root = probe.screen().root
        found = []
        for w in xdotool("search", "--class", "^skinclock$").split():
            try:
                window = probe.create_resource_object("window", int(w))
                if (window.query_tree().parent.id != root.id and
                        window.get_attributes().map_state == X.IsViewable):
                    found.append(int(w))
            except Exception:  # gone meanwhile
                continue
        return found
    finally:
        probe.close()


def balloon(clock):
    """The clock's balloon window, when one shows."""
    tip = clock.display.intern_atom("_NET_WM_WINDOW_TYPE_TOOLTIP")
    for w in xdotool("search", "--onlyvisible", "--class", "^skinclock$").split():
        try:
            kind = clock.display.create_resource_object("window", int(w)).get_full_property(
                clock.display.intern_atom("_NET_WM_WINDOW_TYPE"), X.AnyPropertyType)
        except Exception:  # gone meanwhile
            continue
        if kind and tip in kind.value:
            return int(w)
    return None


def rect_distance(a, b):
    """The gap between two (x, y, width, height) rectangles, 0 where they touch or overlap."""
    dx = max(a[0] - (b[0] + b[2]), b[0] - (a[0] + a[2]), 0)
    dy = max(a[1] - (b[1] + b[3]), b[1] - (a[1] + a[3]), 0)
    return max(dx, dy)


def panel_ready(kind):
    if kind == "XEmbed":
        probe = xdisplay.Display()
        try:
            return probe.get_selection_owner(probe.intern_atom("_NET_SYSTEM_TRAY_S0")) != X.NONE
        finally:
            probe.close()
    return statusnotifier_items() is not None


def case_real_panels_linux(args):
    """The panels Debian ships, each on a display and session bus of its own: lxqt-panel's
    StatusNotifier area and tint2's XEmbed tray show the clock's icon within 5 s whether the
    clock starts before the panel, with it or after it. With no notification service the start
    message is a balloon at the icon docked in tint2."""
    panels = [("tint2", "XEmbed"), ("lxqt-panel", "StatusNotifier")]
    missing = [name for name, _ in panels if not shutil.which(name)]
    if missing:
        raise Skipped("not installed: " + ", ".join(missing))
    shots = os.environ.get("SKINCLOCK_E2E_SHOTS")
    for name, kind in panels:
        for order in ("before", "with", "after"):
            session = OwnSession()
            config = Path(tempfile.mkdtemp(prefix="skinclock-panel-"))
            clock = panel = None
            try:
                if name == "lxqt-panel":
                    (config / "lxqt").mkdir()
                    (config / "lxqt" / "panel.conf").write_text(LXQT_PANEL)
                    command = ["lxqt-panel"]
                else:
                    (config / "tint2rc").write_text(TINT2)
                    command = ["tint2", "-c", str(config / "tint2rc")]

                def start_panel():
                    return subprocess.Popen(command, env=dict(os.environ, XDG_CONFIG_HOME=str(config)),
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, start_new_session=True)
                if order == "before":
                    panel = start_panel()
                    wait_for(name + " ready", lambda: panel_ready(kind), 20)
                if order == "with":
                    panel = start_panel()
                clock = Clock(args.exe, None)
                if order == "after":
                    clock.wait_window()
                    panel = start_panel()
                # Within 5 s of the panel being there to show it.
                wait_for(name + " ready", lambda: panel_ready(kind), 20)
                shown = ((lambda: statusnotifier_items()) if kind == "StatusNotifier"
                         else docked_icons)
                wait_for("the icon in %s started %s the clock" % (name, order), shown, 5)
                # The clock's own window, not its icon docked in the panel.
                clock.window = wait_for("the clock window", lambda: next(
                    (w for w in map(int, xdotool("search", "--onlyvisible", "--class",
                                                 "^skinclock$").split())
                     if w not in docked_icons() and clock.is_clock(w)), None))
                wait_for("the first good skin's dial", lambda: dial_shows(clock, "B Small"))
                if kind == "XEmbed" and order == "before":
                    # With no notification service, the start message is the icon's balloon
                    # (said only where a tray is there as the clock starts).
                    icon = clock.geometry(docked_icons()[0])
                    tip = clock.geometry(wait_for("the start balloon", lambda: balloon(clock), 5))
                    check(rect_distance(tip, icon) < 100,
                          "the balloon at %r is far from the icon at %r" % (tip, icon))
                if shots and order == "after":
                    run(["/usr/bin/import", "-window", "root", str(Path(shots) / (name + ".png"))])
            finally:
                if clock:
                    clock.close()
                if panel:
                    os.killpg(panel.pid, signal.SIGTERM)
                    panel.wait(timeout=10)
                shutil.rmtree(config, ignore_errors=True)
                session.close()


USER_SKINS = {"A Broken": (150, (150, 60, 200)), "E Mine": (170, (220, 200, 40))}


def case_user_skins_linux(args):
    """Skins in the user's own folder ($XDG_DATA_HOME/skinclock/Theme) come after the installed
    ones; one named as an installed skin takes that skin's place: the installed A Broken does not
    load, the user's does, so the clock starts with it. Hidden folders and plain files count
    there no more than in Theme."""
    data = Path(tempfile.mkdtemp(prefix="skinclock-data-"))
    own = data / "skinclock" / "Theme"
    for name, (size, colour) in USER_SKINS.items():
        make_fixture.write_skin(own / name, size, colour)
    make_fixture.write_skin(own / ".Hidden", 130, (0, 0, 0))
    (own / "readme.txt").write_text("not a skin\n")
    clock = Clock(args.exe, None, env=dict(os.environ, XDG_DATA_HOME=str(data)))
    try:
        clock.wait_window()
        wait_for("the user's A Broken in use at start",
                 lambda: dial_shows(clock, "A Broken", USER_SKINS["A Broken"]))
        corner = clock.geometry()[:2]
        open_menu = on_clock(clock)
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 2), "B Small", corner)
        # After the installed four: the user's own, then Exit.
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, SKIN_COUNT + 1), "E Mine", corner,
                         USER_SKINS["E Mine"])
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 1), "A Broken", corner,
                         USER_SKINS["A Broken"])
        menu_choose(clock, open_menu, SKIN_COUNT + 2)
        check(clock.wait_exit() == 0, "the entry after the user's skin is not Exit")
    finally:
        clock.close()
        shutil.rmtree(data, ignore_errors=True)


@contextlib.contextmanager
def clock_under_openbox(args):
    """The clock under openbox, its first skin shown; both ended afterwards."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    clock = None
    try:
        probe = xdisplay.Display()
        root = probe.screen().root
        supporting = probe.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_for("the window manager",
                 lambda: root.get_full_property(supporting, X.AnyPropertyType))
        probe.close()
        clock = Clock(args.exe, None)
        clock.wait_window()
        wait_for("the first good skin's dial", lambda: dial_shows(clock, "B Small"))
        yield clock
    finally:
        if clock:
            clock.close()
        wm.terminate()
        wm.wait(timeout=10)


def case_focus_linux(args):
    """Under openbox, which gives a new window of the clock's kind no focus by itself, the clock
    takes the focus as it first shows, so Escape ends it with no click first."""
    xdotool("mousemove", 5, 5)  # off the clock: no focus may follow the pointer onto it
    with clock_under_openbox(args) as clock:
        wait_for("the focus on the clock",
                 lambda: xdotool("getwindowfocus") == str(clock.window), 5)
        xdotool("key", "Escape")
        check(clock.wait_exit() == 0, "Escape at once did not end with 0")


WAYLAND_USER = "skinclock-e2e"
DESKTOP = (48, 160, 208)  # the Wayland desktop's colour


def wayland_user():
    """The unprivileged user the compositor and the clock run as (sway refuses to run as root):
    this one when it is not root, else one made for these tests, which stays for the next run."""
    import pwd
    if os.geteuid() != 0:
        entry = pwd.getpwuid(os.geteuid())
        return entry.pw_uid, entry.pw_gid
    try:
        entry = pwd.getpwnam(WAYLAND_USER)
    except KeyError:
        made = subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir",
                               "/nonexistent", "--shell", "/usr/sbin/nologin", WAYLAND_USER],
                              capture_output=True, text=True, timeout=30)
        if made.returncode != 0:
            raise Skipped("no unprivileged user for the compositor: useradd said %r" %
                          made.stderr.strip())
        entry = pwd.getpwnam(WAYLAND_USER)
    return entry.pw_uid, entry.pw_gid


def readable_sanitizer_options(options, folder, user):
    """Sanitizer options for a program run as `user`: a suppressions file it may not reach (a
    clone in a home folder of mode 700) is copied into `folder`, which it owns."""
    parts = []
    for part in options.split(":"):
        name, _, value = part.partition("=")
        if name == "suppressions" and value:
            copy = folder / ("%d-%s" % (len(parts), Path(value).name))
            shutil.copyfile(value, copy)
            os.chown(copy, *user)
            part = "suppressions=" + str(copy)
        parts.append(part)
    return ":".join(parts)


class Sway:
    """A headless sway with Xwayland, run as `user` with a runtime folder of its own (mode 700).
    Xwayland takes the first free X display from 0, as wlroots chooses: no setting moves it into
    the run's range, and its lock files keep it off the numbers in use."""

    def __init__(self, user, width, height):
        self.uid, self.gid = user
        self.runtime = Path(tempfile.mkdtemp(prefix="skinclock-wayland-"))
        os.chown(self.runtime, self.uid, self.gid)
        os.chmod(self.runtime, 0o700)
        config = self.runtime / "config"
        config.write_text("xwayland enable\n"
                          "output HEADLESS-1 resolution %dx%d position 0 0 bg #%02x%02x%02x "
                          "solid_color\n" % ((width, height) + DESKTOP))
        os.chown(config, self.uid, self.gid)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.runtime),
                    "XDG_RUNTIME_DIR": str(self.runtime), "WLR_BACKENDS": "headless",
                    "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = readable_sanitizer_options(os.environ[name], self.runtime,
                                                            user)
        self.log = open(self.runtime / "sway.log", "wb")
        self.process = self.start(["sway", "-c", str(config)], stdout=self.log, stderr=self.log)
        def sockets():
            wayland = list(self.runtime.glob("wayland-[0-9]"))
            ipc = list(self.runtime.glob("sway-ipc.*.sock"))
            return (wayland[0], ipc[0]) if wayland and ipc else None

        wayland, ipc = wait_for("sway's sockets", sockets, 20)
        self.env["WAYLAND_DISPLAY"] = wayland.name
        self.env["SWAYSOCK"] = str(ipc)
        said = self.runtime / "display"
        self.msg("exec", "printenv DISPLAY > %s" % said)
        self.env["DISPLAY"] = wait_for("Xwayland's display", lambda: said.exists() and
                                       said.read_text().strip(), 10)

    def start(self, command, **options):
        options.setdefault("stdin", subprocess.DEVNULL)
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        options.setdefault("cwd", self.runtime)
        return subprocess.Popen(command, env=self.env, user=self.uid, group=self.gid,
                                extra_groups=[], **options)

    def msg(self, *args):
        """swaymsg's answer, as JSON."""
        out = subprocess.run(["swaymsg", "--raw", *args], env=self.env, user=self.uid,
                             group=self.gid, extra_groups=[], capture_output=True, text=True,
                             timeout=20).stdout
        return json.loads(out) if out.strip() else None

    def windows(self, node=None, floating=False):
        """(node, floating) for each window in the tree."""
        node = node or self.msg("-t", "get_tree")
        found = []
        if node.get("pid") and node.get("type") in ("con", "floating_con"):
            found.append((node, floating))
        for child in node.get("nodes", []):
            found += self.windows(child, floating)
        for child in node.get("floating_nodes", []):
            found += self.windows(child, True)
        return found

    def screenshot(self, kept_as="wayland.png"):
        """The output as rows of (r, g, b)."""
        shot = self.runtime / "shot.png"
        run(["grim", str(shot)], env=self.env, user=self.uid, group=self.gid, extra_groups=[])
        kept = os.environ.get("SKINCLOCK_E2E_SHOTS")
        if kept:
            shutil.copy(shot, Path(kept) / kept_as)
        return read_png(shot, "rgb")

    def close(self):
        stop_x_server(self.process)  # terminate and wait, as for a server of ours
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


def case_wayland_linux(args):
    """Under a Wayland compositor (sway, headless) the clock keeps to XWayland: its window
    floats rather than being tiled, sits centred on the output at the dial's size, and a
    screenshot shows its face with the desktop through its transparent corners. A close by the
    compositor ends it with 0, and so does Escape after a skin chosen from its menu."""
    user = wayland_user()
    width, height = 1024, 768
    sway = Sway(user, width, height)
    folder, exe = program_folder(args.exe, "skinclock-e2e-")
    clock = pointer = None
    try:
        for path in [folder, *folder.rglob("*")]:
            os.chown(path, *user)
        # Sway has no pointer of its own: one as a real one would be, there before the programs.
        pointer = WaylandPointer(args.pointer, sway, width, height)
        clock = sway.start([str(exe)], cwd=folder)
        window, floating = wait_for("the clock in the compositor's tree", lambda: next(
            (w for w in sway.windows() if w[0].get("pid") == clock.pid), None), 30)
        check(window.get("shell") == "xwayland", "not through XWayland: %r" % window.get("shell"))
        check(floating, "the clock is tiled, not floating")
        size = SKIN_SIZES["B Small"]
        rect = window["rect"]
        want = {"x": (width - size) // 2, "y": (height - size) // 2, "width": size, "height": size}
        check({k: rect[k] for k in want} == want, "placed at %r, not %r" % (rect, want))
        x, y = rect["x"], rect["y"]
        r = int(size * 0.46)
        face = SKIN_COLOURS["B Small"]
        shots = []

        def face_shown():
            shots[:] = [sway.screenshot()]
            ring = [shots[0][y + size // 2 + dy][x + size // 2 + dx]
                    for dx, dy in ((r, 0), (-r, 0), (0, r), (0, -r))]
            return all(max(abs(a - b) for a, b in zip(pixel, face)) <= 8 for pixel in ring)

        wait_for("the face in the compositor's screenshot", face_shown, 10, step=0.3)
        shot = shots[0]
        corners = [shot[y + dy][x + dx] for dx, dy in ((1, 1), (size - 2, 1), (1, size - 2),
                                                       (size - 2, size - 2))]
        check(all(pixel == DESKTOP for pixel in corners),
              "the desktop does not show through the corners: %r" % corners)
        sway.msg("[pid=%d] kill" % clock.pid)
        try:
            code = clock.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("a close by the compositor did not end the clock")
        check(code == 0, "a close by the compositor ended with %d" % code)
        clock = escape_after_menu_on_sway(sway, lambda: sway.start([str(exe)], cwd=folder),
                                          pointer, width, height)
    finally:
        if clock and clock.poll() is None:
            clock.kill()
            clock.wait(timeout=10)
        if pointer:
            pointer.close()
        sway.close()
        shutil.rmtree(folder, ignore_errors=True)


def escape_after_menu_on_sway(sway, start_clock, pointer, width, height):
    """With another X window open, a skin chosen from the menu on the clock's right button leaves
    the keyboard with the clock: Escape then ends it with 0. The keys go through XWayland: a
    Wayland virtual keyboard that brings a keymap of its own, as each run of wtype does, loses
    the first press after it in any X program. Gives the clock it started."""
    other = sway.start(["xeyes"])
    clock = None
    try:
        as_user = {"env": sway.env, "user": sway.uid, "group": sway.gid, "extra_groups": []}

        def x_windows(name):
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--class", name],
                                  capture_output=True, text=True, timeout=10,
                                  **as_user).stdout.split()

        wait_for("xeyes", lambda: x_windows("^XEyes$"), 10)
        # Where the clock's face will be, centred: XWayland loses some presses that come after
        # the pointer moved into a window (xev misses them too).
        small = SKIN_SIZES["B Small"]
        pointer.move((width - small) // 2 + 40, (height - small) // 2 + 40)
        clock = start_clock()
        window = wait_for("the clock's X window", lambda: x_windows("^skinclock$"), 10)

        def pointer_on_clock():
            said = run(["xdotool", "getmouselocation", "--shell"], **as_user).decode()
            return "WINDOW=%s\n" % window[0] in said

        wait_for("the pointer over the clock", pointer_on_clock, 5)
        pointer.click("right")
        wait_for("the menu", lambda: len(x_windows("^skinclock$")) > 1, 10)
        run(["xdotool", "key", "Down", "Down", "Down", "Return"], **as_user)
        size = SKIN_SIZES["C Large"]
        wait_for("C Large in use", lambda: any(
            w[0].get("pid") == clock.pid and w[0]["rect"]["width"] == size
            for w in sway.windows()), 5)
        run(["xdotool", "key", "Escape"], **as_user)
        try:
            code = clock.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("Escape after a skin chosen from the clock's menu did not end it")
        check(code == 0, "Escape ended the clock with %d" % code)
        return clock
    finally:
        if clock and clock.poll() is None:
            clock.kill()
            clock.wait(timeout=10)
        other.terminate()
        other.wait(timeout=10)



WAYBAR_HEIGHT = 30
WAYBAR = {"layer": "top", "position": "bottom", "height": WAYBAR_HEIGHT,
          "modules-right": ["tray"], "tray": {"icon-size": 22, "spacing": 4}}


class WaylandPointer(LineHelper):
    """A pointer on sway's output, which has none of its own: virtual_pointer's."""

    def __init__(self, program, sway, width, height):
        # Run as sway's user, who may not reach a build in a home folder of mode 700.
        copy = sway.runtime / Path(program).name
        shutil.copy2(program, copy)
        os.chown(copy, sway.uid, sway.gid)
        super().__init__(str(copy), sway.start)
        self.extent = (width, height)

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        check(self.next_line(10) == ["OK"], "the pointer did not take %r" % line)

    def move(self, x, y):
        self.say("move %d %d %d %d" % ((x, y) + self.extent))

    def click(self, button=""):
        self.say("press " + button)
        self.say("release " + button)


def changed_box(a, b, rows, skip=None):
    """The (x, y, width, height) around the pixels that differ between two screenshots within
    `rows` (a range), leaving out the rectangle `skip`; None where none do."""
    xs, ys = [], []
    for y in rows:
        for x, (p, q) in enumerate(zip(a[y], b[y])):
            if p != q and not (skip and skip[0] <= x < skip[0] + skip[2] and
                               skip[1] <= y < skip[1] + skip[3]):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else None


def radio_marks(shot, box):
    """The radio marks of the menu at `box` in a screenshot, dark rings at the left of its
    entries, top to bottom: the middle of each and whether it is filled."""
    def dark(x, y):
        return max(shot[y][x]) < 128

    left = range(box[0], box[0] + 24)
    rings = []
    for y in range(box[1], box[1] + box[3]):
        if any(dark(x, y) for x in left):
            # Anti-aliased, a ring's rows are not all as dark: a gap of a few is still one ring.
            if rings and y - rings[-1][-1] <= 3:
                rings[-1].append(y)
            else:
                rings.append([y])
    marks = []
    for rows in rings:
        xs = [x for y in rows for x in left if dark(x, y)]
        middle = ((min(xs) + max(xs)) // 2, (rows[0] + rows[-1]) // 2)
        marks.append((middle, dark(*middle)))
    return marks


def choose_from_waybar_menu(sway, pointer, clock, without_icon, width, height):
    """A left click on the clock's icon in waybar opens the menu at the icon; the third skin
    chosen there (C Large) is put in use, and the menu shows its mark there next time."""
    bar = range(height - WAYBAR_HEIGHT, height)
    shots = []

    def icon():
        shots[:] = [sway.screenshot()]
        return changed_box(without_icon, shots[0], bar)

    at = wait_for("the icon drawn in waybar", icon, 5, step=0.3)

    def open_menu(skin):
        pointer.move(at[0] + at[2] // 2, at[1] + at[3] // 2)
        # The pointer is drawn too, and the clock's needles move: neither is the menu.
        window = next(w[0]["rect"] for w in sway.windows() if w[0].get("pid") == clock.pid)
        dial = (window["x"], window["y"], window["width"], window["height"])
        time.sleep(0.3)
        before = sway.screenshot()
        pointer.click()

        def menu():
            shots[:] = [sway.screenshot("waybar-menu.png")]
            box = changed_box(before, shots[0], range(height - WAYBAR_HEIGHT), dial)
            # Whole once as tall as its five entries.
            return box if box and box[3] > 100 else None

        shown = wait_for("a menu after a left click on the icon", menu, 5, step=0.3)
        check(rect_distance(shown, at) <= 100,
              "the menu at %r is far from the icon at %r" % (shown, at))
        marks = radio_marks(shots[0], shown)
        filled = [name for (name, _, _), (_, full) in zip(make_fixture.SKINS, marks) if full]
        check(len(marks) == SKIN_COUNT and filled == [skin],
              "the menu at %r shows %d marks, filled for %r" % (shown, len(marks), filled))
        return [middle for middle, _ in marks]

    marks = open_menu("B Small")
    pointer.move(*marks[2])
    time.sleep(0.3)
    pointer.click()
    size = SKIN_SIZES["C Large"]
    wait_for("C Large in use", lambda: any(
        w[0].get("pid") == clock.pid and w[0]["rect"]["width"] == size
        for w in sway.windows()), 5)
    open_menu("C Large")


def case_waybar_linux(args):
    """waybar's tray under sway, on a session bus of its own: the clock's icon is registered with
    waybar's watcher within 5 s of waybar being there, the clock started before, with or after
    it (as when both are in the compositor's config). A left click on the icon opens the menu
    at the icon, and a skin chosen there is put in use."""
    if not shutil.which("waybar"):
        raise Skipped("waybar is not installed")
    check(args.pointer, "no --pointer given: the Wayland clicks need one")
    user = wayland_user()
    width, height = 1024, 768
    for order in ("before", "with", "after"):
        sway = Sway(user, width, height)
        folder, exe = program_folder(args.exe, "skinclock-e2e-")
        bus = clock = panel = pointer = None
        try:
            for path in [folder, *folder.rglob("*")]:
                os.chown(path, *user)
            address = "unix:path=%s/bus" % sway.runtime
            bus = sway.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                              "--address=" + address])
            sway.env["DBUS_SESSION_BUS_ADDRESS"] = address
            as_user = {"env": sway.env, "user": sway.uid, "group": sway.gid, "extra_groups": []}
            wait_for("the session bus", lambda: subprocess.run(
                ["dbus-send", "--session", "--dest=org.freedesktop.DBus", "/",
                 "org.freedesktop.DBus.Peer.Ping"], capture_output=True, timeout=10,
                **as_user).returncode == 0, 10)
            config = sway.runtime / "waybar.json"
            config.write_text(json.dumps(WAYBAR))
            os.chown(config, *user)

            def start_panel():
                return sway.start(["waybar", "-c", str(config)])

            if order == "before":
                panel = start_panel()
                wait_for("waybar's tray", lambda: statusnotifier_items(as_user) is not None, 20)
                pointer = WaylandPointer(args.pointer, sway, width, height)
                # Drawn once the panel is, with no icon yet.
                time.sleep(1)
                without_icon = sway.screenshot()
            if order == "with":
                panel = start_panel()
            clock = sway.start([str(exe)], cwd=folder)
            # The clock's own start (slow under a sanitizer on a busy machine) is not what the
            # icon's wait below measures: it maps its window once its tray is set up.
            wait_for("the clock in the compositor's tree", lambda: any(
                w[0].get("pid") == clock.pid for w in sway.windows()), 30)
            if order == "after":
                panel = start_panel()
            wait_for("waybar's tray", lambda: statusnotifier_items(as_user) is not None, 20)
            wait_for("the icon in waybar started %s the clock" % order,
                     lambda: statusnotifier_items(as_user), 5)
            if order == "before":
                choose_from_waybar_menu(sway, pointer, clock, without_icon, width, height)
            if order == "after":
                sway.screenshot("waybar.png")
        finally:
            if pointer:
                pointer.close()
            for process in (clock, panel, bus):
                if process and process.poll() is None:
                    process.terminate()
                    process.wait(timeout=10)
            sway.close()
            shutil.rmtree(folder, ignore_errors=True)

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


class Skipped(Exception):
    pass


def find_clockmeter(args):
    named = args.clockmeter or os.environ.get("SKINCLOCK_CLOCKMETER")
    found = shutil.which(str(named)) if named else shutil.which("clockmeter")
    if not found:
        raise Skipped("clockmeter not found (%s): set SKINCLOCK_CLOCKMETER to it or put it on PATH"
                      % (named or "not on PATH"))
    return found


def case_ticks(args):
    """Over 30 s the face redraws once a second, none skipped, measured from outside."""
    clockmeter = find_clockmeter(args)
    folder, exe = program_folder(args.exe, "skinclock-ticks-")
    wine = None
    try:
        report = folder / "ticks.json"
        command = [str(exe)]
        env = dict(os.environ)
        named = []
        if exe.suffix == ".exe":
            command = ["wine", str(exe)]
            wine = OwnWine(args)
            env = wine.env
            # Explorer's balloon is a window of the same process tree, and goes away: the
            # clock's window is the one named after its program.
            named = ["--name", "skinclock"]
        # The upper half of the run's range: the lower half is for the run's own display and
        # the nested one, which may start meanwhile.
        low, high = display_range()
        base = args.display_base or low + (high - low + 1) // 2
        print(run([clockmeter, "--seconds", "30", "--warmup", "5", "--display-base", str(base),
                   *named, "--json", str(report), "--", *command], timeout=150, cwd=folder,
                  env=env).decode(errors="replace"))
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


# The skin tool's preview.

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


CASES = {
    "menu_linux": case_menu_linux,
    "commands_windows": case_commands_windows,
    "menu_windows": case_menu_windows,
    "escape": case_escape,
    "interrupt_linux": case_interrupt_linux,
    "no_session_bus_linux": case_no_session_bus_linux,
    "window_manager_linux": case_window_manager_linux,
    "drag": case_drag,
    "escape_elsewhere_linux": case_escape_elsewhere_linux,
    "no_theme": case_no_theme,
    "ticks": case_ticks,
    "time_jump_linux": case_time_jump_linux,
    "tray_restart_linux": case_tray_restart_linux,
    "display_change": case_display_change,
    "scaled_linux": case_scaled_linux,
    "soft_edge_linux": case_soft_edge_linux,
    "preview": case_preview,
    "menu_on_clock_linux": case_menu_on_clock_linux,
    "status_notifier_linux": case_status_notifier_linux,
    "many_skins_linux": case_many_skins_linux,
    "user_skins_linux": case_user_skins_linux,
    "focus_linux": case_focus_linux,
    "wayland_linux": case_wayland_linux,
    "tray_comes_later_linux": case_tray_comes_later_linux,
    "messages_linux": case_messages_linux,
    "compositor_shadow_linux": case_compositor_shadow_linux,
    "real_panels_linux": case_real_panels_linux,
    "waybar_linux": case_waybar_linux,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--exe", type=Path, required=True)
    parser.add_argument("--helper")
    parser.add_argument("--clockmeter", type=Path)
    parser.add_argument("--tool", type=lambda p: Path(p).resolve(),
                        help="skinclock-skin, for the faces it renders and its preview")
    parser.add_argument("--pointer", type=Path,
                        help="virtual_pointer, a pointer for the headless Wayland compositor")
    parser.add_argument("--display-base", type=int,
                        help="clockmeter's first display (default: half way up the run's range)")
    parser.add_argument("--wineprefix", help="used when WINEPREFIX is not set")
    args = parser.parse_args()
    if args.wineprefix and not os.environ.get("WINEPREFIX"):
        os.environ["WINEPREFIX"] = args.wineprefix
    os.environ.setdefault("WINEDEBUG", "-all")
    os.environ.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d")
    runtime = None
    if not os.environ.get("XDG_RUNTIME_DIR"):  # as a desktop session gives every program
        runtime = tempfile.mkdtemp(prefix="skinclock-runtime-")
        os.environ["XDG_RUNTIME_DIR"] = runtime
    try:
        CASES[args.case](args)
    except Failure as failure:
        # Where in the case it failed: the frames of this file, innermost last.
        frames = [f for f in traceback.extract_tb(failure.__traceback__)
                  if f.filename == __file__ and f.name not in ("main", "check", "wait_for")]
        print("FAILED: %s (%s)" % (failure, ", ".join("line %d in %s" % (f.lineno, f.name)
                                                   for f in frames)), file=sys.stderr)
        return 1
    except Skipped as reason:
        print("SKIPPED: %s" % reason)
        return 77  # the test's SKIP_RETURN_CODE
    finally:
        if runtime:
            shutil.rmtree(runtime, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
