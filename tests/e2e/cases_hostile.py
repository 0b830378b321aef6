"""A stranger's skins chosen while a good one is in use (tests/hostile/skins.py): each hostile one
is refused, the skin in use stays as it was and the clock goes on ticking, and the reasonable one
loads. What each choice cost the clock is printed for the notes, not judged: the clock's CPU
time, the longest wait between two of its redraws, and its peak memory while it read the skin."""

import os
import sys
import time
from pathlib import Path

from harness import (FIRST_ID, Clock, Redraws, check, dial_shows, menu_choose, on_clock,
                     wait_for)
import make_fixture

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "hostile"))
import skins  # noqa: E402

GOOD = "A Good"
GOOD_LOOKS = (160, (200, 40, 40))
# The hostile set, a name of each kind that leads out, and the 4096 px skin that loads.
CHOSEN = ["jpeg-3000-scans", "jpeg-9000-scans", "jpeg-progressive-8192", "four-gif-8192",
          "four-png-8192", "four-bmp-rle-8192", "four-png-4096", "png-10000-chunks",
          "settings-60000-attributes", "settings-30000-namespaces", "names-climbing-out",
          "names-link-out", "reasonable-4096"]


def theme_name(number, case):
    return "H%02d %s" % (number, case)


def hostile_theme(theme):
    """A Good first, then each chosen case in the listing order the names give on both systems."""
    make_fixture.write_skin(theme / GOOD, GOOD_LOOKS[0], GOOD_LOOKS[1])
    made = skins.make(theme.parent / "hostile")
    (theme.parent / "outside").mkdir(exist_ok=True)
    (theme.parent / "outside" / "secret.png").write_bytes(skins.NEEDLE)
    (theme / "shared.png").write_bytes(skins.NEEDLE)
    for number, case in enumerate(CHOSEN, 1):
        # Moved whole, links included: each leads as far up as it did there.
        os.rename(made / case, theme / theme_name(number, case))


def cpu_seconds(pid):
    fields = Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_mb(pid):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return 0.0


def case_hostile_skins(args):
    clock = Clock(args.exe, args.helper, theme=hostile_theme)
    try:
        clock.wait_window()
        wait_for(GOOD + " in use", lambda: dial_shows(clock, GOOD, GOOD_LOOKS))
        corner = clock.geometry()[:2]
        pid = clock.process.pid
        open_menu = None if clock.windows else on_clock(clock)

        def choose(position):
            if clock.windows:
                clock.post(0x0111, FIRST_ID + position - 1)  # WM_COMMAND
            else:
                menu_choose(clock, open_menu, position)

        print("at start: peak %.1f MB" % peak_mb(pid))
        print("| skin | verdict | clock CPU s | longest wait between redraws s | peak MB |")
        for number, case in enumerate(CHOSEN, 1):
            want = next(verdict for name, _, verdict in skins.CASES if name == case)
            Path("/proc/%d/clear_refs" % pid).write_text("5")  # the peak from here on
            refusals = sum("Skin not loaded" in line for line in clock.said())
            watch = Redraws(clock.window)
            cpu = cpu_seconds(pid)
            chosen = time.time()
            choose(number + 1)
            if want == "ok":
                wait_for(case + " in use", lambda: clock.geometry()[2] != GOOD_LOOKS[0], 30)
            elif not clock.windows:
                wait_for("the refusal of " + case,
                         lambda: sum("Skin not loaded" in l for l in clock.said()) > refusals, 30)
            watch.next_after(len(watch.times) + 1, timeout=30)
            spent = cpu_seconds(pid) - cpu
            times = [chosen] + [t for t in watch.times if t >= chosen]
            gap = max(b - a for a, b in zip(times, times[1:]))
            watch.close()
            print("| %s | %s | %.2f | %.2f | %.1f |" % (case, want, spent, gap, peak_mb(pid)))
            check(clock.process.poll() is None, "the clock ended on " + case)
            if want == "ok":
                choose(1)
            wait_for(GOOD + " in use after " + case, lambda: dial_shows(clock, GOOD, GOOD_LOOKS), 30)
            check(clock.geometry()[:2] == corner, "the clock moved on " + case)
        if not clock.windows:
            said = clock.said()
            for number, case in enumerate(CHOSEN, 1):
                want = next(verdict for name, _, verdict in skins.CASES if name == case)
                if want != "ok":
                    line = "Skin not loaded: %s: %s" % (theme_name(number, case), want)
                    check(any(line in l for l in said), "no refusal said for %s" % case)
    finally:
        clock.close()
