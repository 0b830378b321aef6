#!/usr/bin/python3
"""The same skins through the Linux and the Windows skinclock-skin, verdict by verdict: every XML
file of the settings corpora as a skin's setting.xml, the skins of the tests and the bundled ones,
and the hostile skins (skins.py). Both must give each one verdict, the same refusal in the same
words, but for the few that a platform's own file names decide, which must differ as they do.

  differential.py LINUX_TOOL WINDOWS_TOOL EMULATOR WORK_DIR

Ends with 77, skipped, when the Linux tool has not been built."""

import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))
import skins  # noqa: E402

# Skins whose names Windows finds where Linux does not: Windows ignores case and takes \ between
# folders. Linux refuses them; Windows loads them and warns that Linux would not.
BY_FILE_NAMES = {"mistakes/PictureCase", "mistakes/Backslash", "mistakes/SettingsCase"}


def settings_corpus(work):
    """A skin folder for each XML file of the corpora and of the reader's fixtures, with pictures
    under the names skins use, so that one that names them can load."""
    names, files = skins.pictures()
    pictures = dict(zip(("dial.png", "hour.png", "minute.png", "second.png"), files.values()))
    sources = []
    for corpus in (ROOT / "tests" / "corpora" / "libxml2-errors",
                   ROOT / "tests" / "corpora" / "pugixml-data", ROOT / "tests" / "data" / "xml"):
        sources += sorted(p for p in corpus.rglob("*.xml") if p.is_file())
    folders = []
    for source in sources:
        folder = work / "settings" / str(source.relative_to(ROOT)).replace("/", "_")
        folder.mkdir(parents=True)
        shutil.copyfile(source, folder / "setting.xml")
        for name, data in pictures.items():
            (folder / name).write_bytes(data)
        folders.append(folder)
    return folders


def skin_corpus():
    """The fixture skins of the tests and the bundled skins, where they are."""
    data = ROOT / "tests" / "tools" / "data"
    folders = [data / "Compass", data / "Warnings"]
    folders += sorted(p for p in (data / "refused").iterdir() if p.is_dir())
    folders += sorted(p for p in (data / "mistakes").iterdir() if p.is_dir())
    folders += sorted(p for p in (ROOT / "tests" / "data" / "skins").iterdir() if p.is_dir())
    folders += sorted(p for p in (ROOT / "themes").iterdir() if p.is_dir() and p.name != "src")
    return folders


def label(folder, work):
    for base in (work, ROOT / "tests" / "tools" / "data", ROOT):
        try:
            return str(folder.relative_to(base))
        except ValueError:
            continue
    return str(folder)


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    linux, windows, emulator, work = sys.argv[1], sys.argv[2], sys.argv[3], Path(sys.argv[4])
    if not Path(linux).is_file():
        print("no Linux skinclock-skin at %s (build the linux preset first): skipped" % linux)
        return 77
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    theme = skins.make(work / "hostile")
    hostile = {theme / name: want for name, _, want in skins.CASES}
    folders = settings_corpus(work) + skin_corpus() + list(hostile)
    on_linux = skins.run_check(linux, None, folders)
    on_windows = skins.run_check(windows, emulator, folders)
    differ = 0
    for folder in folders:
        name = label(folder, work)
        l = on_linux.get(str(folder), "(no verdict)")
        w = on_windows.get(str(folder), "(no verdict)")
        if name in BY_FILE_NAMES:
            if not (l.startswith(("setting.xml does not open", "dial/filename", "hourNeedle/filename"))
                    and w == "ok"):
                differ += 1
                print("%s: Linux %s, Windows %s; Linux must refuse it and Windows load it"
                      % (name, l, w))
            continue
        want = hostile.get(folder)
        if l != w or (want is not None and l != want):
            differ += 1
            print("%s:\n  Linux:   %s\n  Windows: %s%s" % (name, l, w,
                                                          "\n  wanted:  " + want if want else ""))
    same = len(folders) - differ
    print("%d of %d skins get one verdict on both platforms (%d settings files, %d skins, %d hostile)"
          % (same, len(folders), len(folders) - len(skin_corpus()) - len(hostile),
             len(skin_corpus()), len(hostile)))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
