"""Skins that come and go while the clock runs, and the skin it starts with."""

import os
import shutil
import tempfile
from pathlib import Path

import make_fixture  # noqa: E402
from harness import (check, Clock, dial_shows, expect_first_good_skin_centred, exported_menu,
                     FIRST_ID, IconClicks, menu_choose, on_clock, run,
                     SKIN_COUNT, switch_and_check, TrayHost, wait_for, xdotool)

HERE = Path(__file__).resolve().parent
# Listed between C Large and D Rock & Roll.
NEW_SKIN = ("C New", (200, (230, 140, 20)))
USER_SKIN = ("E Mine", (170, (220, 200, 40)))
WM_COMMAND, WM_TRAY_NOTIFY, WM_RBUTTONUP = 0x0111, 0x8044, 0x0205
SET_CURSOR = -3  # post_message's own


def shoot(name):
    """A screenshot of the whole screen into $SKINCLOCK_E2E_SHOTS, when that is set."""
    shots = os.environ.get("SKINCLOCK_E2E_SHOTS")
    if shots:
        run(["/usr/bin/import", "-window", "root", str(Path(shots) / (name + ".png"))])


def open_menu_and_look(clock, open_menu, shot):
    """Opens the menu, takes its screenshot and closes it with Escape; gives the menu's pixels."""
    wait_for("the last menu to close", lambda: not clock.menus(), 5)
    open_menu()
    menu = wait_for("the menu", clock.menus, 10)[0]
    area = clock.geometry(menu)
    # Drawn once it is mapped: the same pixels twice over are the menu as shown.
    pixels = wait_for("the menu drawn", lambda: (lambda a, b: a if a == b else None)(
        clock.image(area), clock.image(area)), 5)
    shoot(shot)
    xdotool("key", "Escape")
    wait_for("the menu to close", lambda: not clock.menus(), 5)
    return pixels


def marked_entry(pixels):
    """The entries of a menu's picture, told by their rows of dark text in its first column (Exit
    stands in a column of its own on Windows), and the number of the one whose row holds the mark
    at their left (None when no entry or more than one has it)."""
    def dark(row, xs):
        return any(max(row[x]) < 128 for x in xs)

    width = len(pixels[0])
    lines = []
    for y, row in enumerate(pixels):
        if dark(row, range(30, min(width, 120))):
            if lines and y - lines[-1][-1] <= 2:
                lines[-1].append(y)
            else:
                lines.append([y])
    marked = [number for number, rows in enumerate(lines)
              if any(dark(pixels[y], range(4, 18)) for y in rows)]
    return len(lines), marked[0] if len(marked) == 1 else None


def case_skins_come_and_go(args):
    """A skin folder copied into Theme while the clock runs is in the menu the next time it
    opens, in its place by name, and can be chosen; a removed one is gone from it, and the skin
    in use stays marked. On Windows a choice of the removed skin still on its way (its old
    identifier) is refused as a missing folder, not taken for Exit, and Exit keeps its own. On
    Linux, through the tray icon's menu and the clock's right button, the same holds for the
    user's own folder, made after the clock started."""
    data = Path(tempfile.mkdtemp(prefix="skinclock-data-"))
    own = data / "skinclock" / "Theme"
    tray = None if args.exe.suffix == ".exe" else TrayHost()
    clock = None
    try:
        clock = Clock(args.exe, args.helper, env=dict(os.environ, XDG_DATA_HOME=str(data)))
        corner = expect_first_good_skin_centred(clock)
        theme = clock.folder / "Theme"
        if clock.windows:
            def open_menu():
                clock.post(SET_CURSOR, 150, 100)
                clock.post(WM_TRAY_NOTIFY, 101, WM_RBUTTONUP)
            on_icon = open_menu
        else:
            icon = IconClicks(tray.docked())
            on_icon = lambda: icon.click(3)  # noqa: E731
            open_menu = on_clock(clock)

        name, looks = NEW_SKIN
        make_fixture.write_skin(theme / name, *looks)
        platform = "windows" if clock.windows else "linux"
        # The skins and, on Linux, Exit below them.
        exit_below = 0 if clock.windows else 1
        pixels = open_menu_and_look(clock, on_icon, "menu_skin_added_" + platform)
        check(marked_entry(pixels) == (5 + exit_below, 1),
              "after C New came, the menu's entries and mark: %r" % (marked_entry(pixels),))
        # A, B, C Large, C New.
        switch_and_check(clock, lambda: menu_choose(clock, on_icon, 4), name, corner, looks)

        shutil.rmtree(theme / "C Large")
        if clock.windows:
            clock.post(WM_COMMAND, FIRST_ID + 2)
            wait_for("the removed skin refused", lambda: any(
                "Skin not loaded: C Large: setting.xml does not open" in line
                for line in clock.said()), 10)
            check(clock.process.poll() is None, "the removed skin's identifier ended the clock")
            check(dial_shows(clock, None, looks), "the removed skin's refusal changed the face")
        pixels = open_menu_and_look(clock, open_menu, "menu_skin_removed_" + platform)
        check(marked_entry(pixels) == (4 + exit_below, 2),
              "after C Large went, the menu's entries and mark: %r" % (marked_entry(pixels),))
        # A, B, C New, D Rock & Roll: C Large is gone.
        switch_and_check(clock, lambda: menu_choose(clock, open_menu, 4), "D Rock & Roll",
                         corner)

        if clock.windows:
            clock.post(WM_COMMAND, FIRST_ID + SKIN_COUNT + 1)
        else:
            name, looks = USER_SKIN
            make_fixture.write_skin(own / name, *looks)
            switch_and_check(clock, lambda: menu_choose(clock, on_icon, 5), name, corner, looks)
            menu_choose(clock, open_menu, 6)  # Exit, after the separator
        check(clock.wait_exit() == 0, "Exit did not end with 0")
    finally:
        if clock:
            clock.close()
        if tray:
            tray.close()
        shutil.rmtree(data, ignore_errors=True)


def case_skins_come_and_go_exported_linux(args):
    """The menu exported to a StatusNotifier host is listed again when the host asks
    AboutToShow: with a skin added, the answer is that the menu changed, and the new entry is
    there to click; with nothing changed, that it did not, and the entries keep their
    identifiers; a removed skin's entry is gone, and a click on it from the host's old layout
    is refused as an unknown entry while the clock runs on."""
    import dbus

    with exported_menu(args) as (clock, corner, _, menu):
        def entries():
            _, layout = menu.GetLayout(0, -1, [])
            return [(int(child[0]), str(child[1].get("label", "")),
                     int(child[1].get("toggle-state", -1))) for child in layout[2]]

        def click(identifier):
            menu.Event(identifier, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))

        check(not menu.AboutToShow(0), "the menu changed with no skin changed")
        before = entries()
        name, looks = NEW_SKIN
        make_fixture.write_skin(clock.folder / "Theme" / name, *looks)
        check(menu.AboutToShow(0), "a skin came and the menu did not change")
        now = entries()
        labels = [label for _, label, _ in now]
        check(labels[:SKIN_COUNT + 1] == ["Use Skin [A Broken]", "Use Skin [B Small]",
                                          "Use Skin [C Large]", "Use Skin [C New]",
                                          "Use Skin [D Rock & Roll]"],
              "the menu holds %r" % labels)
        check([state for _, _, state in now][:SKIN_COUNT + 1] == [0, 1, 0, 0, 0],
              "the mark is not on B Small: %r" % now)
        switch_and_check(clock, lambda: click(now[3][0]), name, corner, looks)
        check(not menu.AboutToShow(0) and [e[:2] for e in entries()] == [e[:2] for e in now],
              "listed again with nothing changed, the menu changed: %r" % entries())

        shutil.rmtree(clock.folder / "Theme" / "C Large")
        check(menu.AboutToShow(0), "a skin went and the menu did not change")
        labels = [label for _, label, _ in entries()]
        check("Use Skin [C Large]" not in labels, "C Large is still listed: %r" % labels)
        try:
            click(before[2][0])
            refused = False
        except dbus.DBusException as error:
            refused = error.get_dbus_name() == "com.canonical.dbusmenu.Error.UnknownId"
        check(refused, "a click on the removed entry was not refused as unknown")
        clock.settle()
        check(clock.process.poll() is None, "a click on the removed entry ended the clock")
        check(dial_shows(clock, None, looks), "a click on the removed entry changed the face")


def shipped_and_broken_theme(theme):
    """A Broken (refused, listed first), then Classic and Grand as the clock ships them."""
    make_fixture.write(theme)
    for name, size, _ in make_fixture.SKINS:
        if size:
            shutil.rmtree(theme / name)
    for name in ("Classic", "Grand"):
        shutil.copytree(HERE.parent.parent / "themes" / name, theme / name)


SHIPPED_SIZES = {"Classic": 240, "Grand": 480}


def case_start_skin(args):
    """--skin NAME starts with that skin; one that does not load leaves the usual rule (the
    first that loads, in menu order: Classic after the refused A Broken), with one line on
    stderr that says why. Without arguments, Classic and not a word. On Windows the same on
    the command line, a name in any case."""
    runs = [((), "Classic", None),
            (("--skin", "Grand"), "Grand", None),
            (("--skin=Grand",), "Grand", None),
            (("--skin", "Nope"), "Classic", "skinclock: --skin Nope: no such skin in "),
            (("--skin", "A Broken"), "Classic",
             'skinclock: --skin A Broken: refused: dial/filename "dial.png": file does not open')]
    if args.exe.suffix == ".exe":
        runs.append((("--skin", "grand"), "Grand", None))
    for arguments, skin, said in runs:
        clock = Clock(args.exe, args.helper, theme=shipped_and_broken_theme, arguments=arguments)
        try:
            clock.wait_window()
            size = SHIPPED_SIZES[skin]
            wait_for("%s at start with %r" % (skin, arguments),
                     lambda: clock.geometry()[2:] == (size, size), 15)
            clock.settle()
            lines = [line for line in clock.said() if line.startswith("skinclock: --skin")]
            if said is None:
                check(lines == [], "with %r it said %r" % (arguments, clock.said()))
            else:
                check(len(lines) == 1 and lines[0].startswith(said) and
                      lines[0].endswith("; starting with the first skin that loads"),
                      "with %r it said %r" % (arguments, clock.said()))
                if "Nope" in arguments:
                    check("Theme" in lines[0], "did not say where it looked: %r" % lines[0])
        finally:
            clock.close()
