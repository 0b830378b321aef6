#include "SkinTool.h"

#include "Preview.h"
#include "SkinVerdict.h"
#include "ToolPlatform.h"
#include "face/DrawClock.h"
#include "face/TimeSample.h"
#include "platform/Files.h"
#include "platform/Surface.h"
#include "skin/SkinFolder.h"

#include <algorithm>
#include <optional>

namespace tool {

namespace {

const wchar_t* const USAGE[] = {
    L"usage: skinclock-skin check [--strict] DIR...",
    L"       skinclock-skin render DIR [--time HH:MM:SS] [-o FILE.png]",
    L"       skinclock-skin render --gallery OUT_DIR [THEME_DIR]",
    L"       skinclock-skin preview DIR",
    L"",
    L"check   says for each skin folder whether the clock loads it and, if not, which rule",
    L"        refuses it; warns about what loads but looks wrong, or would not load on the",
    L"        other platform. --strict counts a warning as a refusal.",
    L"render  composes the face as the clock draws it at the given time (by default now) and",
    L"        writes a PNG with alpha (default face.png). --gallery renders every skin of a Theme",
    L"        folder (by default every skin the clock offers) at 10:10:30 into OUT_DIR/NAME.png.",
    L"preview shows the face in the clock's window at the current time, reads the skin again",
    L"        whenever one of its files changes and says what check says of it each time; a",
    L"        refused skin leaves the last good face. Escape or closing the window ends it.",
    L"",
    L"On Windows, * and ? in the last step of a name are expanded by the tool itself, as a",
    L"Linux shell expands them: Theme\\*\\ names every skin folder of Theme.",
    L"",
    L"--help shows this, --version the version.",
    L"",
    L"Exit status: 0 when every skin loads, 1 when one is refused or cannot be rendered (or,",
    L"with --strict, has a warning), 2 for a command line that is not understood.",
};

// A command line not understood: what is wrong, in one line, and where the rest is said. With no
// command at all, the usage itself.
int Usage(const std::wstring& problem) {
  if (problem.empty()) {
    for (const wchar_t* line : USAGE) PrintErrorLine(line);
  } else {
    PrintErrorLine(L"skinclock-skin: " + problem + L" (see skinclock-skin --help)");
  }
  return EXIT_USAGE;
}

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

std::wstring HoursMinutesSeconds(const TimeOfDay& time) {
  return TwoDigits(time.hour) + L":" + TwoDigits(time.minute) + L":" + TwoDigits(time.second);
}

// The local time now, as the clock reads it for its face; none when it cannot be read.
std::optional<TimeOfDay> Now() {
  const TimeSample now = SampleTime();
  if (now.Hour() < 0 || now.Minute() < 0 || now.Second() < 0) return std::nullopt;
  return TimeOfDay{now.Hour(), now.Minute(), now.Second()};
}

// One or two digits per field, hours 0 to 23, minutes and seconds 0 to 59.
std::optional<TimeOfDay> ParseTime(const std::wstring& text) {
  int fields[3] = {};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t digits = 0;
    // A third digit is taken only so that the test below can refuse it; stopping there also keeps
    // a long run of digits from overflowing the int.
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && digits < 3) {
      fields[i] = fields[i] * 10 + (text[at] - L'0');
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 2) return std::nullopt;
    // A colon must follow the first two fields, and the test after the loop lets nothing follow
    // the third: "9:5:0" is taken, "10:10" and "10:10:30" with a space after it are not.
    if (i < 2) {
      if (at >= text.size() || text[at] != L':') return std::nullopt;
      ++at;
    }
  }
  if (at != text.size() || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return TimeOfDay{fields[0], fields[1], fields[2]};
}

int Check(const std::vector<std::wstring>& args) {
  bool strict = false;
  std::vector<std::wstring> folders;
  // The whole line is read before any folder is judged, so --strict also holds for folders named
  // ahead of it, and a bad argument is refused before a verdict is printed.
  for (const std::wstring& arg : args) {
    if (arg == L"--strict") {
      strict = true;
    } else if (!arg.empty() && arg[0] == L'-') {
      return Usage(L"unknown option " + arg);
    } else if (arg.empty()) {
      return Usage(L"an empty folder name");
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.empty()) return Usage(L"check needs at least one skin folder");
  int status = EXIT_ALL_LOAD;
  for (const std::wstring& folder : folders) {
    const SkinVerdict verdict = JudgeSkin(folder);
    PrintVerdict(folder, verdict);
    // The status is never set back, so one refused folder decides it whatever the later ones say.
    if (!verdict.reading.check.Passed() || (strict && !verdict.warnings.empty())) {
      status = EXIT_REFUSED;
    }
  }
  return status;
}

// Loads and composes one skin; false, with a line saying why, when there is nothing to write.
bool RenderSkin(const std::wstring& folder, const TimeOfDay& time, const std::wstring& outPath) {
  const SkinVerdict verdict = JudgeSkin(folder);
  if (!verdict.reading.check.Passed()) {
    PrintVerdict(folder, verdict);
    return false;
  }
  const SkinRecord& skin = verdict.reading.skin;
  // The clock draws nothing for such a skin either.
  if (!HasFace(skin)) {
    PrintLine(folder + L": not rendered: the skin lacks a dial or an hour needle image");
    return false;
  }
  platform::Surface surface(skin.dialWidth, skin.dialHeight);
  if (!surface.HasPixels()) {
    PrintLine(folder + L": not rendered: no " + std::to_wstring(skin.dialWidth) + L" x " +
              std::to_wstring(skin.dialHeight) + L" picture could be made");
    return false;
  }
  ComposeFace(skin, time.hour, time.minute, time.second, surface);
  if (!surface.SavePng(outPath)) {
    PrintLine(folder + L": not rendered: " + outPath + L" could not be written");
    return false;
  }
  PrintLine(folder + L": wrote " + outPath + L" (" + std::to_wstring(skin.dialWidth) + L" x " +
            std::to_wstring(skin.dialHeight) + L"), the face at " + HoursMinutesSeconds(time));
  return true;
}

// With no folder named, every skin the clock offers, from each of its skins folders.
int Gallery(const std::wstring& outFolder, const std::wstring& themeFolder) {
  // A named folder replaces this list, it does not add to it, and it is tested before the output
  // folder is made, so a wrong name leaves no new folder behind.
  std::vector<std::wstring> themes = ClockSkinsFolders();
  if (!themeFolder.empty()) {
    std::wstring theme = themeFolder;
    if (theme.back() != platform::PATH_SEPARATOR && theme.back() != L'/') {
      theme += platform::PATH_SEPARATOR;
    }
    if (!IsFolder(theme)) {
      PrintErrorLine(L"skinclock-skin: " + theme + L" is not a folder");
      return EXIT_REFUSED;
    }
    themes = {theme};
  }
  if (!MakeFolder(outFolder)) {
    PrintErrorLine(L"skinclock-skin: cannot make the folder " + outFolder);
    return EXIT_REFUSED;
  }
  // Render refuses an empty value for --gallery, so back() below has a character to read.
  std::wstring out = outFolder;
  if (out.back() != platform::PATH_SEPARATOR && out.back() != L'/') out += platform::PATH_SEPARATOR;

  const TimeOfDay tenPastTen{10, 10, 30};
  const std::vector<SkinPlace> places = ListSkinPlaces(themes);
  int status = EXIT_ALL_LOAD;
  for (const SkinPlace& place : places) {
    // The folder as a user names it, without the separator its path ends in.
    const std::wstring folder = place.folderPath.substr(0, place.folderPath.size() - 1);
    if (!RenderSkin(folder, tenPastTen, out + place.name + L".png")) status = EXIT_REFUSED;
  }
  // Without this a folder with no skins would report success, as the loop above never ran to
  // change the status.
  if (places.empty()) {
    std::wstring where;
    for (const std::wstring& theme : themes) where += (where.empty() ? L"" : L" and ") + theme;
    PrintLine(where + L": no skin folders");
    return EXIT_REFUSED;
  }
  return status;
}

int Render(const std::vector<std::wstring>& args) {
  std::optional<std::wstring> timeText, outPath, galleryFolder;
  std::vector<std::wstring> folders;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    std::optional<std::wstring>* option = arg == L"--time"      ? &timeText
                                          : arg == L"-o"        ? &outPath
                                          : arg == L"--gallery" ? &galleryFolder
                                                                : nullptr;
    if (option != nullptr) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(arg + L" needs a value");
      if (option->has_value()) return Usage(arg + L" is given twice");
      *option = args[++i];
    } else if (!arg.empty() && arg[0] == L'-') {
      return Usage(L"unknown option " + arg);
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() > 1) return Usage(L"render takes one folder");
  if (galleryFolder) {
    if (timeText || outPath) return Usage(L"--gallery renders at 10:10:30 into its own files");
    return Gallery(*galleryFolder, folders.empty() ? std::wstring() : folders[0]);
  }
  if (folders.empty() || folders[0].empty()) return Usage(L"render needs a skin folder");
  const std::optional<TimeOfDay> time = timeText ? ParseTime(*timeText) : Now();
  if (!time && timeText) {
    return Usage(L"the time \"" + *timeText + L"\" is not HH:MM:SS on a 24-hour clock");
  }
  if (!time) {
    PrintErrorLine(L"skinclock-skin: the local time cannot be read; give it with --time");
    return EXIT_REFUSED;
  }
  return RenderSkin(folders[0], *time, outPath.value_or(L"face.png")) ? EXIT_ALL_LOAD
                                                                      : EXIT_REFUSED;
}

int Preview(const std::vector<std::wstring>& args) {
  // Has to come first: it also makes sure that args[0] exists and is not empty for the lines
  // below.
  const std::wstring problem = PreviewProblem(args);
  if (!problem.empty()) return Usage(problem);
  // Nothing to watch: said as check says it.
  if (!IsFolder(args[0])) {
    PrintVerdict(args[0], JudgeSkin(args[0]));
    return EXIT_REFUSED;
  }
  PreviewSession session(args[0]);
  return RunPreview(session);
}

}  // namespace

std::wstring PreviewProblem(const std::vector<std::wstring>& args) {
  // The count is tested before args[0] is read, and its emptiness before its first character is,
  // so these tests must keep their order.
  if (args.size() != 1 || args[0].empty()) return L"preview takes one skin folder";
  if (args[0][0] == L'-') return L"unknown option " + args[0];
  return {};
}

int RunSkinTool(const std::vector<std::wstring>& args) {
  if (args.empty()) return Usage(L"");
  const std::wstring& command = args[0];
  // Asked for after a command too ("render --help"), as most programs take it.
  const auto asksForHelp = [](const std::wstring& arg) { return arg == L"--help" || arg == L"-h"; };
  // Looks at every argument before any command parses its own, so --help wins even where an
  // option's value would stand. Help that was asked for goes through PrintLine with status 0,
  // while Usage goes through PrintErrorLine with status 2.
  if (command == L"help" || std::any_of(args.begin(), args.end(), asksForHelp)) {
    for (const wchar_t* line : USAGE) PrintLine(line);
    return EXIT_ALL_LOAD;
  }
  // begin() + 1 is valid because an empty command line has returned above.
  const std::vector<std::wstring> rest(args.begin() + 1, args.end());
  if (command == L"check") return Check(rest);
  if (command == L"render") return Render(rest);
  if (command == L"preview") return Preview(rest);
  if (command == L"--version") {
    // The macro must be a string literal, since it is joined to the text before it at compile
    // time.
    PrintLine(L"skinclock-skin " SKINCLOCK_VERSION);
    return EXIT_ALL_LOAD;
  }
  return Usage(L"unknown command " + command);
}

}  // namespace tool
