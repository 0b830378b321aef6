#include "app/Shell.h"

#include "platform/Files.h"
#include "skin/FileHints.h"
#include "skin/Printable.h"
#include "skin/RefusalDetail.h"
#include "skin/SkinFolder.h"

#include <algorithm>

namespace {

// The folder holding a skin folder (whose path ends in a separator), ending in a separator too.
std::wstring SkinsFolderOf(const std::wstring& folderPath) {
  const std::size_t cut = folderPath.find_last_of(
      platform::PATH_SEPARATOR, folderPath.size() < 2 ? 0 : folderPath.size() - 2);
  return cut == std::wstring::npos ? std::wstring() : folderPath.substr(0, cut + 1);
}

// A word for a POSIX shell: as it is when nothing in it is special there, else in single quotes.
std::wstring ShellWord(const std::wstring& text) {
  const auto plain = [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           std::wstring(L"/._-+,:@%").find(c) != std::wstring::npos || c > 0x7F;
  };
  if (!text.empty() && std::all_of(text.begin(), text.end(), plain)) return text;
  std::wstring quoted = L"'";
  for (const wchar_t c : text) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
  return quoted + L"'";
}

// Whether a Windows command line needs quotes about the text: a space, or a character the command
// prompt would act on. A Windows name holds no double quote.
bool NeedsQuotes(const std::wstring& text) {
  return text.empty() || text.find_first_of(L" \t&|<>^()%!,;=") != std::wstring::npos;
}

std::wstring WindowsArgument(const std::wstring& text) {
  return NeedsQuotes(text) ? L"\"" + text + L"\"" : text;
}

// The folder (ending in a separator) and the wildcard of the folders in it, as one argument: a
// backslash just before a closing quote would make the quote part of the name, so the folder's
// last separator stands outside the quotes.
std::wstring WindowsFoldersIn(const std::wstring& folder) {
  if (!NeedsQuotes(folder)) return folder + L"*\\";
  return L"\"" + folder.substr(0, folder.size() - 1) + L"\"\\*\\";
}

}  // namespace

void StartRefusals::Add(const std::wstring& name, const std::wstring& folderPath,
                        const SkinCheck& refusal) {
  ++count_;
  if (shown_.size() < MOST_REFUSALS_SHOWN) shown_.push_back(RefusedSkinText(name, refusal));
  const std::wstring folder = SkinsFolderOf(folderPath);
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
    folders_.push_back(folder);
  }
}

std::wstring CheckCommand(const std::vector<std::wstring>& skinsFolders) {
  if (OnWindows()) {
    std::wstring command = WindowsArgument(ProgramFolder() + L"skinclock-skin.exe") + L" check";
    for (const std::wstring& folder : skinsFolders) command += L" " + WindowsFoldersIn(folder);
    return command;
  }
  // The shell (on Windows the tool itself) lists the skin folders: "*/" takes folders only, and
  // none whose name starts with a full stop, as the clock does.
  std::wstring command = L"skinclock-skin check";
  for (const std::wstring& folder : skinsFolders) command += L" " + ShellWord(folder) + L"*/";
  return command;
}

std::vector<std::wstring> NoSkinLines(const std::vector<std::wstring>& skinsFolders,
                                      const StartRefusals& refused) {
  std::vector<std::wstring> lines{FAILURE_TEXT, L"Skins were looked for in:"};
  for (const std::wstring& folder : skinsFolders) lines.push_back(L"  " + Printable(folder));
  if (refused.Count() == 0) {
    lines.push_back(
        L"and none was found there: a skin is a folder holding setting.xml and the "
        L"pictures it names.");
    return lines;
  }
  lines.push_back(refused.Count() == 1 ? L"and the one skin found was refused:"
                                       : L"and each of the " + std::to_wstring(refused.Count()) +
                                             L" skins found was refused:");
  for (const std::wstring& line : refused.Shown()) lines.push_back(L"  " + line);
  if (refused.Count() > refused.Shown().size()) {
    lines.push_back(L"  and " + std::to_wstring(refused.Count() - refused.Shown().size()) +
                    L" more");
  }
  lines.push_back(L"To check them, run:");
  lines.push_back(L"  " + Printable(CheckCommand(refused.Folders())));
  return lines;
}

std::wstring JoinedLines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\n") + line;
  return text;
}

std::wstring RefusedSkinText(const std::wstring& name, const SkinCheck& check) {
  return Printable(name + L": " + RefusalText(check));
}
