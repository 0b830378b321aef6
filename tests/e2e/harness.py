"""What the end-to-end cases share: X displays of the run's own, the clock started from a copy
with a fixture Theme, its windows, pixels and menus read from outside, and the helpers that stand
in for a desktop (a tray, a session bus, a nested display)."""

import contextlib
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from Xlib import X, display as xdisplay
from Xlib.ext import damage

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_fixture  # noqa: E402
from trayhost import TRAY_NAME  # noqa: E402

SKIN_SIZES = {name: size for name, size, _ in make_fixture.SKINS}
SKIN_COLOURS = {name: colour for name, _, colour in make_fixture.SKINS}
FIRST_ID = 5121
SKIN_COUNT = len(make_fixture.SKINS)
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


def stop_group(process, sig, timeout=10):
    """Sends `sig` to the process group that `process` leads and waits for it; True when it
    ended."""
    if process.poll() is not None:
        return True
    try:
        os.killpg(process.pid, sig)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=timeout)
        return True
    except subprocess.TimeoutExpired:
        return False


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
            # The Linux clock ends on SIGTERM as on Exit, so that what it preloads (libfaketime's
            # shared memory) is removed; wine's processes are ended outright.
            if not self.windows:
                stop_group(self.process, signal.SIGTERM)
            stop_group(self.process, signal.SIGKILL)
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


def dial_seen(clock, skin, looks=None):
    """What the window shows where the skin's dial would show: its geometry and the colours on
    the dial's outer ring (none where the size is not the dial's)."""
    x, y, w, h = clock.geometry()
    size = (looks or (SKIN_SIZES[skin],))[0]
    if (w, h) != (size, size):
        return (x, y, w, h), []
    r = int(size * 0.46)
    points = [(x + w // 2 + dx, y + h // 2 + dy) for dx, dy in ((r, 0), (-r, 0), (0, r), (0, -r))]
    return (x, y, w, h), [clock.pixel(px, py) for px, py in points]


def dial_shows(clock, skin, looks=None):
    """True when the window has the skin's dial size and its colour on the dial's outer ring;
    `looks` (size, colour) for a skin that is not of the fixture Theme."""
    want = (looks or (None, SKIN_COLOURS.get(skin)))[1]
    _, ring = dial_seen(clock, skin, looks)
    return bool(ring) and all(max(abs(a - b) for a, b in zip(seen, want)) <= 8 for seen in ring)


def wait_dial(clock, skin, what, looks=None, timeout=15.0):
    """Waits for the skin's dial; a failure says what the window showed instead."""
    try:
        wait_for(what, lambda: dial_shows(clock, skin, looks), timeout)
    except Failure:
        raise Failure("timed out waiting for %s: window %r, ring %r" % ((what,) + dial_seen(
            clock, skin, looks)))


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
    wait_dial(clock, "B Small", "the first good skin's dial")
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


def read_png(path, mode="rgba"):
    """The picture's rows of pixels, each a tuple of the channels `mode` names."""
    size = run(["/usr/bin/convert", str(path), "-format", "%w %h", "info:"]).split()
    w, h, n = int(size[0]), int(size[1]), len(mode)
    data = run(["/usr/bin/convert", str(path), "-depth", "8", mode + ":-"])
    return [[tuple(data[(row * w + col) * n:(row * w + col + 1) * n]) for col in range(w)]
            for row in range(h)]


def on_clock(clock, dx=40, dy=40):
    """Opens the menu with the right button on the clock, `dx`, `dy` from its top-left corner."""
    def open_menu():
        x, y, _, _ = clock.geometry()
        xdotool("mousemove", x + dx, y + dy)
        xdotool("click", "3")
    return open_menu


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


def rect_distance(a, b):
    """The gap between two (x, y, width, height) rectangles, 0 where they touch or overlap."""
    dx = max(a[0] - (b[0] + b[2]), b[0] - (a[0] + a[2]), 0)
    dy = max(a[1] - (b[1] + b[3]), b[1] - (a[1] + a[3]), 0)
    return max(dx, dy)


WAYLAND_USER = "skinclock-e2e"
DESKTOP = (48, 160, 208)  # the Wayland desktop's colour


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


WAYBAR_HEIGHT = 30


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


class Skipped(Exception):
    pass


PREVIEW_RED, PREVIEW_GREEN = (200, 40, 40), (40, 160, 40)
