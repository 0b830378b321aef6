"""Time: the wall clock stepped under a running clock, and the ticks measured from outside."""

import json
import math
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from harness import (check, Clock, display_range, expect_first_good_skin_centred, program_folder,
                     Redraws, run, SKIN_SIZES, Skipped, stop_group)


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
        # Ended as a service manager ends it, the clock exits normally, and libfaketime removes
        # its shared memory (it does so only then).
        check(stop_group(clock.process, signal.SIGTERM), "SIGTERM did not end the clock")
        check(clock.process.returncode == 0,
              "SIGTERM ended the clock with %d" % clock.process.returncode)
        left = [str(path) for path in faketime_files(clock.process.pid) if path.exists()]
        check(not left, "the clock left %s" % ", ".join(left))
    finally:
        if redraws:
            redraws.close()
        clock.close()
        shutil.rmtree(folder, ignore_errors=True)
        for path in faketime_files(clock.process.pid):
            path.unlink(missing_ok=True)


def faketime_files(pid):
    return [Path("/dev/shm/faketime_shm_%d" % pid), Path("/dev/shm/sem.faketime_sem_%d" % pid)]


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
