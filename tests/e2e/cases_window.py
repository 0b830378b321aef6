"""The clock's window and menu: skins chosen, Escape, dragging, the window manager, the displays."""

import contextlib
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from Xlib import X, display as xdisplay
from Xlib.protocol import event

import make_fixture  # noqa: E402
from harness import (check, Clock, dial_shows, expect_first_good_skin_centred, exported_menu,
                     FIRST_ID, IconClicks, menu_choose, NO_TRAY_LINE, on_clock,
                     refused_changes_nothing, run, screen_size, SKIN_COUNT, start_x_server,
                     stop_x_server, switch_and_check, TrayHost, wait_dial, wait_for, xdotool)


EXIT_ID = FIRST_ID + SKIN_COUNT + 1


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
        # Why, in the skin tool's words, on the standard error the test gave it as well as in
        # the balloon.
        check(clock.said() == ['skinclock: Skin not loaded: A Broken: dial/filename "dial.png": '
                               'file does not open (No such file)'], "said %r" % clock.said())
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
        SET_CURSOR = -3  # post_message's own

        menus = clock.menus
        def open_at(x, y, button):
            # As the cursor is where a click on the icon finds it.
            clock.post(SET_CURSOR, x, y)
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
                          "and none was found there"):
                check(words in said, "stderr does not say %r: %r" % (words, said))
            check("skinclock-skin check" not in said, "a command to check no skin: %r" % said)
            check(NO_TRAY_LINE not in said, "told where the menu is on a clock about to quit")
        clock.focus(box)
        xdotool("key", "Return")
        check(clock.wait_exit() == 255, "did not end with -1")
    finally:
        clock.close()


def refused_theme(theme):
    """Seven skins, each refused: a dial that is not there, a misspelt element, five folders
    without settings; and a file that is no skin."""
    make_fixture.write(theme)
    for name, size, _ in make_fixture.SKINS:
        if size:
            shutil.rmtree(theme / name)
    make_fixture.write_skin(theme / "B Misspelt", 160, (200, 40, 40))
    setting = theme / "B Misspelt" / "setting.xml"
    setting.write_text(setting.read_text().replace("secondNeedle>", "secondNeedel>"))
    for i in range(5):
        (theme / ("C%d" % i)).mkdir()


MISSPELT_REASON = ("B Misspelt: secondNeedle/filename: no such element (<skin> has no "
                   "<secondNeedle>; it has <secondNeedel> (misspelt?), <dial>, <hourNeedle>, "
                   "<minuteNeedle>)")


def windows_path(path):
    return run(["winepath", "-w", str(path)]).decode().strip()


def case_no_skin_loads(args):
    """Only refused skins: the failure box and stderr name the first five with why, in the skin
    tool's words, then how many more and the command that checks them all, which runs as pasted
    (under the shell on Linux, the command prompt under wine) and says why for each of the seven."""
    clock = Clock(args.exe, args.helper, theme=refused_theme)
    try:
        if clock.windows:
            shutil.copy2(args.tool, clock.folder / args.tool.name)
        box = wait_for("the failure box", lambda: clock.find("Error"), timeout=30)
        check(clock.find() is None, "the clock was shown without a skin")
        theme = windows_path(clock.folder / "Theme") + "\\" if clock.windows else (
            str(clock.folder / "Theme") + "/")
        expected = ["Failed to load skin", "Skins were looked for in:", "  " + theme,
                    "and each of the 7 skins found was refused:",
                    '  A Broken: dial/filename "dial.png": file does not open (',
                    "  " + MISSPELT_REASON, "  C0: setting.xml does not open (",
                    "  C2: setting.xml does not open (", "  and 2 more", "To check them, run:"]
        if clock.windows:
            tool = windows_path(clock.folder / args.tool.name)
            command = "%s check %s*\\" % (tool, theme)
            shown = run(["wine", str(args.texts), "Error"]).decode(errors="replace")
        else:
            command = "skinclock-skin check %s*/" % theme
            shown = "\n".join(clock.said())
            check(shown.startswith("skinclock: Failed to load skin\n"), "stderr said %r" % shown)
        for words in expected + ["  " + command]:
            check(words in shown, "the box does not say %r: %r" % (words, shown))
        check("C3:" not in shown and "notes.txt" not in shown, "said more: %r" % shown)
        shots = os.environ.get("SKINCLOCK_E2E_SHOTS")
        if shots:
            run(["/usr/bin/import", "-window", "root",
                 str(Path(shots) / ("no_skin_box_%s.png" % ("windows" if clock.windows
                                                            else "linux")))])
        # The command as pasted, with the tool in the place the clock names.
        if clock.windows:
            # From a file, as typed: wine would quote a command handed to it as an argument.
            (clock.folder / "check.bat").write_text("@" + command + "\r\n")
            ran = subprocess.run(["wine", "cmd", "/c", "check.bat"], capture_output=True,
                                 timeout=60, stdin=subprocess.DEVNULL, cwd=clock.folder)
        else:
            ran = subprocess.run(["sh", "-c", str(args.tool) + command[len("skinclock-skin"):]],
                                 capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        said = ran.stdout.decode(errors="replace")
        check(ran.returncode == 1, "the command ended with %d: %r" % (ran.returncode, said))
        verdicts = [line for line in said.splitlines() if ": refused: " in line]
        check(len(verdicts) == 7 and MISSPELT_REASON.split(": ", 1)[1] in said,
              "the command said %r" % said)
        clock.focus(box)
        xdotool("key", "Return")
        check(clock.wait_exit() == 255, "did not end with -1")
    finally:
        clock.close()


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
        wait_dial(clock, "B Small", "the first good skin's dial")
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


def case_small_dial(args):
    """A dial narrower than a window caption shows whole from its first frame: the window takes
    the dial's size exactly, 64 px and 16 px, where a window of the clock's style would be held
    to a caption's width."""
    for size, colour in ((64, (200, 120, 40)), (16, (40, 120, 200))):
        clock = Clock(args.exe, args.helper,
                      theme=lambda theme, size=size, colour=colour: make_fixture.write_skin(
                          theme / "Small dial", size, colour))
        try:
            clock.wait_window()
            wait_for("a window of the dial's size",
                     lambda: clock.geometry()[2:] == (size, size), 10)
            if size >= 64:
                check(dial_shows(clock, None, (size, colour)), "the %d px dial does not show" % size)
        finally:
            clock.close()
