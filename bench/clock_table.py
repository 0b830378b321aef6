#!/usr/bin/python3
"""The tables of clocks measured side by side by clockmeter, in rounds: one row per clock and
round, the medians over the rounds, and each later clock against the first of its size (labels
BASE-SIZE), as phase above it and a ratio of CPU.

  clock_table.py OUT ROUNDS linux|wine LABEL...

OUT holds LABEL.ROUND.json. CPU per redraw is the client and the X server on Linux; under wine
the program and its wineserver, the X server apart, and the two together (what the ratio uses)."""

import json
import statistics
import sys


def linux(d, n):
    return [d["cpu"]["ms"] / n, (d["cpu"]["ms"] + d["xserver"]["cpu_ms"]) / n]


def wine(d, n):
    ours = sum(p["cpu_ms"] for p in d.get("processes") or []
               if p["comm"].startswith(("skinclock", "wineserver")))
    x = d["xserver"]["cpu_ms"]
    return [ours / n, x / n, (ours + x) / n, d["cpu"]["ms"] / n]


KINDS = {
    "linux": (linux, ["client CPU ms per redraw", "client + X server"], 1),
    "wine": (wine, ["exe + wineserver CPU ms per redraw", "Xvfb", "exe + wineserver + Xvfb",
                    "all of the tree"], 2),
}


def main():
    out, rounds, kind, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    cpu_of, columns, compared = KINDS[kind]
    bar = "---:|" * len(columns)
    print("| clock | round | size | redraws/s | phase median / p95 ms | skipped / doubled s | "
          + " | ".join(columns) + " |")
    print("|---|---:|---|---:|---:|---:|" + bar)
    summary, misses = {}, {}
    for label in labels:
        for r in range(1, rounds + 1):
            d = json.load(open(f"{out}/{label}.{r}.json"))
            if d.get("status") != "ok":
                print(f"| {label} | {r} | clockmeter: {d.get('status')} |" + " |" * (3 + len(columns)))
                continue
            red = d["redraws"]
            n = max(1, red["count"])
            size = "%dx%d" % (d["window"]["width"], d["window"]["height"]) if d.get("window") else "-"
            row = [red["phase_ms"]["median"], red["phase_ms"]["p95"]] + cpu_of(d, n)
            summary.setdefault(label, []).append(row)
            skipped, doubled = misses.get(label, (0, 0))
            misses[label] = (skipped + red["skipped_seconds"], doubled + red["double_redraws"])
            print(f"| {label} | {r} | {size} | {red['per_s']:.3f} | {row[0]:.2f} / {row[1]:.2f} | "
                  f"{red['skipped_seconds']} / {red['double_redraws']} | "
                  + " | ".join(f"{v:.3f}" for v in row[2:]) + " |")
    print("\nmedians over the rounds (skipped / doubled: all rounds):\n")
    print("| clock | phase median ms | phase p95 ms | skipped / doubled s | " + " | ".join(columns)
          + " |")
    print("|---|---:|---:|---:|" + bar)
    medians = {}
    for label, rows in summary.items():
        m = [statistics.median(c) for c in zip(*rows)]
        medians[label] = m
        print(f"| {label} | {m[0]:.2f} | {m[1]:.2f} | {misses[label][0]} / {misses[label][1]} | "
              + " | ".join(f"{v:.3f}" for v in m[2:]) + " |")
    groups = {}
    for label in medians:
        base, _, size = label.rpartition("-")
        if base:
            groups.setdefault(size, []).append(label)
    ratios = [(size, group) for size, group in groups.items() if len(group) > 1]
    if ratios:
        print(f"\nagainst the first clock of each size (phase above it, CPU of "
              f"{columns[compared]} as a ratio):\n")
        for size, group in ratios:
            first = medians[group[0]]
            for label in group[1:]:
                m = medians[label]
                print(f"- {label} / {group[0]}: phase median {m[0] - first[0]:+.2f} ms, "
                      f"p95 {m[1] - first[1]:+.2f} ms; CPU x {m[2 + compared] / first[2 + compared]:.2f}")


if __name__ == "__main__":
    main()
