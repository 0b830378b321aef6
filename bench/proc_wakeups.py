#!/usr/bin/env python3
"""Context switches and CPU per process and thread, read from /proc over a window of time.

clockmeter gives them for a whole process tree; under wine the tree holds wine's own services, so
the clock's share is read here by process. Processes are picked by an environment entry (wine's
processes with a given prefix) or by their executable.

    proc_wakeups.py (--env KEY=VALUE | --exe PATH) --start S --seconds N [--title T]
"""
import argparse
import os
import time


def matching(env, exe):
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if exe and os.path.realpath(f"/proc/{name}/exe") == exe:
                pids.append(int(name))
            elif env and "wine" in os.path.realpath(f"/proc/{name}/exe") and \
                    env.encode() in open(f"/proc/{name}/environ", "rb").read().split(b"\0"):
                pids.append(int(name))  # wine's processes only, not the tools that started them
        except OSError:
            pass
    return pids


def threads(pid):
    """{tid: (comm, (voluntary, involuntary), cpu_ns)} for every thread of pid."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        try:
            comm = open(f"{base}/comm").read().strip()
            status = dict(line.split(":", 1) for line in open(f"{base}/status") if ":" in line)
            switches = (int(status["voluntary_ctxt_switches"]),
                        int(status["nonvoluntary_ctxt_switches"]))
            cpu = int(open(f"{base}/schedstat").read().split()[0])
            out[int(tid)] = (comm, switches, cpu)
        except (OSError, KeyError, ValueError):
            pass
    return out


def snapshot(env, exe):
    return {pid: threads(pid) for pid in matching(env, exe)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--env")
    ap.add_argument("--exe")
    ap.add_argument("--start", type=float, default=15)
    ap.add_argument("--seconds", type=float, default=40)
    ap.add_argument("--title", default="")
    a = ap.parse_args()
    exe = os.path.realpath(a.exe) if a.exe else None
    time.sleep(a.start)
    first = snapshot(a.env, exe)
    began = time.monotonic()
    time.sleep(a.seconds)
    last = snapshot(a.env, exe)
    span = time.monotonic() - began
    print(f"\n{a.title} by process and thread, {span:.0f} s of the measured run (from /proc):")
    print("| process | thread | context switches/s | of which involuntary | CPU ms |")
    print("|---|---|---:|---:|---:|")
    rows = []
    for pid, after in last.items():
        before = first.get(pid, {})
        for tid, (comm, switches, cpu) in after.items():
            _, s0, c0 = before.get(tid, (comm, (0, 0), 0))
            voluntary = (switches[0] - s0[0]) / span
            involuntary = (switches[1] - s0[1]) / span
            rows.append((pid, comm, threads_name(pid), voluntary + involuntary, involuntary,
                         (cpu - c0) / 1e6))
    rows.sort(key=lambda r: -r[3])
    for pid, comm, process, rate, involuntary, cpu in rows:
        if rate > 0 or cpu > 0:
            print(f"| {process} [{pid}] | {comm} | {rate:.2f} | {involuntary:.2f} | {cpu:.1f} |")
    print(f"| all | | {sum(r[3] for r in rows):.2f} | {sum(r[4] for r in rows):.2f} | "
          f"{sum(r[5] for r in rows):.1f} |")


def threads_name(pid):
    try:
        return open(f"/proc/{pid}/comm").read().strip()
    except OSError:
        return "?"


if __name__ == "__main__":
    main()
