#!/usr/bin/python3
"""Reads CTest JUnit reports.

  junit-report.py counts REPORT
      "PASSED FAILED SKIPPED" on one line.
  junit-report.py details LABEL=REPORT...
      the failed tests with the end of their output, then the skipped ones with why.

A test that did not run for a reason other than a skip (its program missing, say) counts as
failed, as CTest counts it."""

import sys
import xml.etree.ElementTree as ElementTree

# Enough of a failed test's output to show what went wrong; the whole is in the report.
OUTPUT_LINES = 40
# Beyond these, failed tests are only named: a broken build can fail every test.
SHOWN_FAILURES = 10


def outcome(case):
    status = case.get("status")
    skip = case.find("skipped")
    if status == "run":
        return "passed"
    if status == "disabled" or (skip is not None and
                                skip.get("message", "").startswith("SKIP_")):
        return "skipped"  # by its return code or output, or disabled on purpose
    return "failed"


def output(case):
    out = case.find("system-out")
    return (out.text or "") if out is not None else ""


def skip_reason(case):
    """What the test said of its skip: a GoogleTest skip's message follows its "Skipped" line;
    the end-to-end cases say "SKIPPED: why"."""
    if case.get("status") == "disabled":
        return "disabled"
    lines = [line.strip() for line in output(case).splitlines()]
    for i, line in enumerate(lines):
        if line.startswith("SKIPPED:"):
            return line[len("SKIPPED:"):].strip()
        if line.endswith(": Skipped") and i + 1 < len(lines) and lines[i + 1]:
            return lines[i + 1]
    said = [line for line in lines if line and not line.startswith("[")]
    return said[-1] if said else "(it said nothing)"


def cases(report):
    return ElementTree.parse(report).getroot().iter("testcase")


def counts(report):
    found = {"passed": 0, "failed": 0, "skipped": 0}
    for case in cases(report):
        found[outcome(case)] += 1
    print(found["passed"], found["failed"], found["skipped"])


def details(reports):
    failed, skipped = [], []
    for labelled in reports:
        label, report = labelled.split("=", 1)
        try:
            found = list(cases(report))
        except (OSError, ElementTree.ParseError):
            continue
        for case in found:
            kind = outcome(case)
            if kind == "failed":
                failed.append((label, case))
            elif kind == "skipped":
                skipped.append((label, case))
    if failed:
        print("\nfailed:")
        for i, (label, case) in enumerate(failed):
            print("  %s: %s" % (label, case.get("name")))
            if i >= SHOWN_FAILURES:
                continue
            lines = output(case).rstrip().splitlines()
            if len(lines) > OUTPUT_LINES:
                print("      ... (%d lines before)" % (len(lines) - OUTPUT_LINES))
            for line in lines[-OUTPUT_LINES:]:
                print("      " + line)
        if len(failed) > SHOWN_FAILURES:
            print("  (the output of the first %d only; ctest --output-on-failure shows the rest)"
                  % SHOWN_FAILURES)
    if skipped:
        print("\nskipped:")
        for label, case in skipped:
            print("  %s: %s: %s" % (label, case.get("name"), skip_reason(case)))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "counts":
        counts(sys.argv[2])
    elif len(sys.argv) >= 2 and sys.argv[1] == "details":
        details(sys.argv[2:])
    else:
        sys.exit(__doc__)
