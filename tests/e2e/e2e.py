#!/usr/bin/python3
"""End-to-end checks of the real clock on the X display in $DISPLAY.

  e2e.py CASE --exe PROGRAM [--helper post_message.exe] [--clockmeter PATH] [--wineprefix DIR]

PROGRAM is the built skinclock (a .exe runs under wine). Each case copies it into a temporary
folder with a fixture Theme beside it, drives it from outside with xdotool (and, for the Windows
build, a helper that posts window messages), checks what a user would see and the exit code, and
kills whatever it started. Every X display a case starts takes its number from the run's range,
SKINCLOCK_DISPLAYS (FIRST-LAST, as ./dev exports it), else from 150-199.

What the cases share is in harness.py; the cases are grouped by what they try, a module each
(cases_*.py), and each function case_NAME there is the case NAME."""

import argparse
import os
import shutil
import sys
import tempfile
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
# Cases never write bytecode into the tree.
sys.dont_write_bytecode = True
import cases_desktop  # noqa: E402
import cases_hostile  # noqa: E402
import cases_preview  # noqa: E402
import cases_time  # noqa: E402
import cases_wayland  # noqa: E402
import cases_window  # noqa: E402
from harness import Failure, Skipped  # noqa: E402

CASES = {name[len("case_"):]: case
         for module in (cases_window, cases_time, cases_desktop, cases_wayland, cases_preview,
                        cases_hostile)
         for name, case in vars(module).items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--exe", type=Path, required=True)
    parser.add_argument("--helper")
    parser.add_argument("--texts", help="window_texts.exe, for the words of a Windows box")
    parser.add_argument("--clockmeter", type=Path)
    parser.add_argument("--tool", type=lambda p: Path(p).resolve(),
                        help="skinclock-skin, for the faces it renders and its preview")
    parser.add_argument("--pointer", type=Path,
                        help="virtual_pointer, a pointer for the headless Wayland compositor")
    parser.add_argument("--display-base", type=int,
                        help="clockmeter's first display (default: half way up the run's range)")
    parser.add_argument("--wineprefix", help="used when WINEPREFIX is not set")
    args = parser.parse_args()
    if args.wineprefix and not os.environ.get("WINEPREFIX"):
        os.environ["WINEPREFIX"] = args.wineprefix
    os.environ.setdefault("WINEDEBUG", "-all")
    os.environ.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d")
    runtime = None
    if not os.environ.get("XDG_RUNTIME_DIR"):  # as a desktop session gives every program
        runtime = tempfile.mkdtemp(prefix="skinclock-runtime-")
        os.environ["XDG_RUNTIME_DIR"] = runtime
    try:
        CASES[args.case](args)
    except Failure as failure:
        # Where in the case it failed: the frames of the harness and the cases, innermost last.
        frames = [f for f in traceback.extract_tb(failure.__traceback__)
                  if Path(f.filename).parent == HERE and f.name not in ("main", "check", "wait_for")]
        print("FAILED: %s (%s)" % (failure, ", ".join("line %d in %s" % (f.lineno, f.name)
                                                   for f in frames)), file=sys.stderr)
        return 1
    except Skipped as reason:
        print("SKIPPED: %s" % reason)
        return 77  # the test's SKIP_RETURN_CODE
    finally:
        if runtime:
            shutil.rmtree(runtime, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
