"""The desktops people run: trays of both kinds or none, session buses, notifications, panels,
compositors and scaled screens."""

import contextlib
import json
import math
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from Xlib import X, display as xdisplay

import make_fixture  # noqa: E402
from harness import (check, Clock, dial_shows, expect_first_good_skin_centred, exported_menu,
                     Failure, IconClicks, LineHelper, menu_choose, NO_TRAY_LINE, on_clock,
                     read_png, rect_distance, refused_changes_nothing, run, SessionBus, SKIN_COUNT,
                     SKIN_SIZES, Skipped, start_x_server, statusnotifier_items, stop_x_server,
                     switch_and_check, TrayHost, wait_dial, wait_for, xdotool)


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


# A user skin's folder name with an escape sequence, a bell and carriage returns, as a stranger's
# archive may hold: it sorts after the fixture skins, so it is the last skin entry.
CONTROL_NAME = "zz \x1b[31mRED\x1b[0m \x07bell \r\rX"
PRINTED_NAME = "zz \\x1b[31mRED\\x1b[0m \\x07bell \\x0d\\x0dX"


def misspelt_user_skin(data):
    """A user skin whose second needle's element is misspelt: listed, but refused."""
    skin = data / "skinclock" / "Theme" / CONTROL_NAME
    make_fixture.write_skin(skin, 170, (220, 200, 40))
    setting = skin / "setting.xml"
    setting.write_text(setting.read_text().replace("secondNeedle>", "secondNeedel>"))


# The refusal as the skin tool says it, hint included, after the name as the tool prints it.
REFUSED_LINE = ("skinclock: Skin not loaded: " + PRINTED_NAME + ": secondNeedle/filename: no such "
                "element (<skin> has no <secondNeedle>; it has <secondNeedel> (misspelt?), <dial>, "
                "<hourNeedle>, <minuteNeedle>)")


def case_messages_linux(args):
    """What the clock has to say goes where the desktop can show it. With a notification service
    on the bus the start message and a refused choice's reason are notifications, the refusal
    also one stderr line; a StatusNotifier icon stays Active throughout, with a notification
    service or without; with neither a tray nor a notification service the refusal is on stderr
    alone. The reason is the skin tool's, hint included, and the name's control characters are
    escaped as the tool escapes them, wherever it is said. The skin in use stays."""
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
                line for line in clock.said() if "Skin not loaded" in line], 5)
            check(refused == [REFUSED_LINE], "the refusal said %r" % refused)
            check(not any(c in clock.errors.read_bytes() for c in b"\x1b\x07\r"),
                  "a control character reached stderr raw")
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


def docked_icons():
    """The clock's icon windows that an XEmbed tray has taken in and shows: not the root's
    children, and not a window manager's either, which mark theirs with WM_STATE."""
    probe = xdisplay.Display()
    try:
        root = probe.screen().root
        managed = probe.intern_atom("WM_STATE")
        found = []
        for w in xdotool("search", "--class", "^skinclock$").split():
            try:
                window = probe.create_resource_object("window", int(w))
                if (window.query_tree().parent.id != root.id and
                        window.get_attributes().map_state == X.IsViewable and
                        window.get_full_property(managed, X.AnyPropertyType) is None):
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


def panel_ready(kind):
    if kind == "XEmbed":
        probe = xdisplay.Display()
        try:
            return probe.get_selection_owner(probe.intern_atom("_NET_SYSTEM_TRAY_S0")) != X.NONE
        finally:
            probe.close()
    return statusnotifier_items() is not None


def window_manager(display_name):
    """openbox on the display, up once it says so; ended by the caller."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=dict(os.environ, DISPLAY=display_name))
    probe = xdisplay.Display(display_name)
    try:
        supporting = probe.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_for("the window manager",
                 lambda: probe.screen().root.get_full_property(supporting, X.AnyPropertyType))
    finally:
        probe.close()
    return wm


def balloon_at_icon(clock, before=None):
    """The balloon shown after `before` (a balloon window, or none), and the icon docked in the
    panel: checks the balloon lies within 50 px of the icon, and gives the balloon."""
    tip = wait_for("a balloon", lambda: (lambda w: w if w and w != before else None)(
        balloon(clock)), 5)
    icon = clock.geometry(docked_icons()[0])
    at = clock.geometry(tip)
    check(rect_distance(at, icon) <= 50,
          "the balloon at %r is far from the icon at %r" % (at, icon))
    return tip


def case_real_panels_linux(args):
    """The panels Debian ships, each on a display and session bus of its own: lxqt-panel's
    StatusNotifier area and tint2's XEmbed tray, with a systray-only configuration, show the
    clock's icon within 5 s whether the clock starts before the panel, with it or after it; and
    tint2 as it comes (the tint2rc it writes for a new user, under openbox), started before the
    clock five times. With no notification service the start message is a balloon within 50 px of
    the icon docked in tint2, in either configuration, every time; so is a refusal's balloon."""
    panels = [("tint2", "XEmbed", "systray"), ("lxqt-panel", "StatusNotifier", None),
              ("tint2", "XEmbed", "default")]
    missing = sorted({name for name, _, _ in panels if not shutil.which(name)} |
                     ({"openbox"} if not shutil.which("openbox") else set()))
    if missing:
        raise Skipped("not installed: " + ", ".join(missing))
    shots = os.environ.get("SKINCLOCK_E2E_SHOTS")
    for name, kind, tint2rc in panels:
        orders = ("before",) * 5 if tint2rc == "default" else ("before", "with", "after")
        for start, order in enumerate(orders):
            session = OwnSession()
            config = Path(tempfile.mkdtemp(prefix="skinclock-panel-"))
            clock = panel = wm = None
            try:
                if name == "lxqt-panel":
                    (config / "lxqt").mkdir()
                    (config / "lxqt" / "panel.conf").write_text(LXQT_PANEL)
                    command = ["lxqt-panel"]
                elif tint2rc == "systray":
                    (config / "tint2rc").write_text(TINT2)
                    command = ["tint2", "-c", str(config / "tint2rc")]
                else:
                    # Its taskbar waits for a window manager before the tray is set up.
                    wm = window_manager(os.environ["DISPLAY"])
                    command = ["tint2"]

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
                wait_dial(clock, "B Small", "the first good skin's dial")
                if kind == "XEmbed" and order == "before":
                    # With no notification service, the start message is the icon's balloon
                    # (said only where a tray is there as the clock starts).
                    tip = balloon_at_icon(clock)
                    if shots and start == 0:
                        run(["/usr/bin/import", "-window", "root",
                             str(Path(shots) / ("balloon-%s-%s.png" % (name, tint2rc)))])
                    if tint2rc == "default" and start == 0:
                        # Later balloons too: the broken skin, chosen on the clock.
                        menu_choose(clock, on_clock(clock), 1)
                        balloon_at_icon(clock, before=tip)
                        if shots:
                            run(["/usr/bin/import", "-window", "root",
                                 str(Path(shots) / "balloon-tint2-default-refused.png")])
                if shots and order == "after":
                    run(["/usr/bin/import", "-window", "root", str(Path(shots) / (name + ".png"))])
            finally:
                if clock:
                    clock.close()
                if panel:
                    os.killpg(panel.pid, signal.SIGTERM)
                    panel.wait(timeout=10)
                if wm:
                    wm.terminate()
                    wm.wait(timeout=10)
                shutil.rmtree(config, ignore_errors=True)
                session.close()
