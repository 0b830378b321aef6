"""A Wayland session: the clock through XWayland under sway, and waybar's tray."""

import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import make_fixture  # noqa: E402
from harness import (changed_box, check, DESKTOP, Failure, LineHelper, program_folder, radio_marks,
                     read_png, readable_sanitizer_options, rect_distance, run, SKIN_COLOURS,
                     SKIN_COUNT, SKIN_SIZES, Skipped, statusnotifier_items, stop_x_server,
                     wait_for, WAYBAR_HEIGHT, WAYLAND_USER)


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
