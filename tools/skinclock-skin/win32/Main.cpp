// skinclock-skin on Windows: a console program; GDI+ decodes and draws, MSXML reads the settings.

#include "../SkinTool.h"
#include "../ToolPlatform.h"
#include "platform/Session.h"
#include "platform/win32/Guards.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The entries that a name with * or ? in its last step matches, as a Linux shell lists them for
// a program (no Windows shell does): in name order, with the folder as written before each, and
// none whose name starts with a full stop; with a separator after the step, folders only, each
// with a separator after it. A name that matches nothing stays as it is.
std::vector<std::wstring> Expanded(const std::wstring& arg) {
  const bool foldersOnly = !arg.empty() && (arg.back() == L'\\' || arg.back() == L'/');
  const std::wstring pattern = foldersOnly ? arg.substr(0, arg.size() - 1) : arg;
  const std::size_t cut = pattern.find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? L"" : pattern.substr(0, cut + 1);
  if (pattern.find_first_of(L"*?", folder.size()) == std::wstring::npos ||
      folder.find_first_of(L"*?") != std::wstring::npos) {
    return {arg};
  }
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const platform::SearchHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (search) {
    do {
      const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (found.cFileName[0] == L'.' || (foldersOnly && !isFolder)) continue;
      names.push_back(folder + found.cFileName + (foldersOnly ? std::wstring(1, arg.back()) : L""));
    } while (FindNextFileW(search.Get(), &found) != 0);
  }
  if (names.empty()) return {arg};
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  });
  return names;
}

}  // namespace

int main() {
  // The wide command line, so folder names outside the console's code page survive.
  int count = 0;
  std::vector<std::wstring> args;
  {
    const platform::LocalBlock argv(CommandLineToArgvW(GetCommandLineW(), &count));
    const auto* const words = static_cast<wchar_t* const*>(argv.Get());
    for (int i = 1; words != nullptr && i < count; ++i) {
      for (std::wstring& arg : Expanded(words[i])) args.push_back(std::move(arg));
    }
  }

  // GDI+ first, then COM, as the clock starts them; ended in the reverse order.
  const platform::ImagingSession imaging;
  const platform::ComApartment com;
  if (!imaging.Started() || !com.Started()) {
    tool::PrintErrorLine(L"skinclock-skin: GDI+ or COM could not be started");
    return tool::EXIT_REFUSED;
  }
  return tool::RunSkinTool(args);
}
