#!/usr/bin/python3
"""Reads a CTest JUnit report: prints "PASSED FAILED SKIPPED" on one line, then the name of each
failed test on a line of its own. A test that did not run for a reason other than a skip (its
program missing, say) counts as failed, as CTest counts it."""

import sys
import xml.etree.ElementTree as ElementTree

passed = failed = skipped = 0
names = []
for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
    status = case.get("status")
    skip = case.find("skipped")
    if status == "run":
        passed += 1
    elif status == "disabled" or (skip is not None and
                                  skip.get("message", "").startswith("SKIP_")):
        skipped += 1  # by its return code or output, or disabled on purpose
    else:
        failed += 1
        names.append(case.get("name"))
print(passed, failed, skipped)
for name in names:
    print(name)
