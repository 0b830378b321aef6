#include "skin/FileHints.h"

#include "skin/Likeness.h"
#include "platform/Files.h"
#include "skin/SkinFolder.h"

#include <cwchar>
#include <vector>

namespace {

// The steps of a path between the separators; an empty name gives one empty step.
std::vector<std::wstring> Steps(const std::wstring& name, const wchar_t* separators) {
  std::vector<std::wstring> steps;
  for (std::size_t start = 0;;) {
    const std::size_t end = name.find_first_of(separators, start);
    steps.push_back(name.substr(start, end - start));
    if (end == std::wstring::npos) return steps;
    start = end + 1;
  }
}

std::wstring Joined(const std::vector<std::wstring>& steps) {
  std::wstring path;
  for (const std::wstring& step : steps) path += (path.empty() ? L"" : L"/") + step;
  return path;
}

bool IsDots(const std::wstring& step) { return step == L"." || step == L".."; }

bool EndsInDotOrSpace(const std::wstring& step) {
  return !IsDots(step) && !step.empty() && (step.back() == L'.' || step.back() == L' ');
}

// The entry named `name` exactly, else one named so but for case; null when neither is there.
const platform::FolderEntry* Entry(const std::vector<platform::FolderEntry>& entries,
                                   const std::wstring& name) {
  const platform::FolderEntry* likeCase = nullptr;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.name == name) return &entry;
    if (likeCase == nullptr && LikenessOf(name, entry.name) == Likeness::CASE) likeCase = &entry;
  }
  return likeCase;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, with any extension.
bool IsWindowsDeviceName(const std::wstring& step) {
  const std::wstring stem = Folded(step.substr(0, step.find(L'.')));
  if (stem == L"con" || stem == L"prn" || stem == L"aux" || stem == L"nul") return true;
  return stem.size() == 4 && (stem.rfind(L"com", 0) == 0 || stem.rfind(L"lpt", 0) == 0) &&
         stem[3] >= L'1' && stem[3] <= L'9';
}

}  // namespace

bool OnWindows() { return platform::PATH_SEPARATOR == L'\\'; }

std::wstring FoundAsWindowsFinds(const std::wstring& folder, const std::wstring& fileName) {
  const std::vector<std::wstring> steps = Steps(fileName, L"\\/");
  std::wstring current = folder;
  std::vector<std::wstring> found;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool last = i + 1 == steps.size();
    std::wstring step = steps[i];
    while (EndsInDotOrSpace(step)) step.pop_back();
    if (step.empty()) {
      if (last) return {};
      continue;
    }
    if (IsDots(step)) {
      current += step + platform::PATH_SEPARATOR;
      found.push_back(step);
      continue;
    }
    const std::vector<platform::FolderEntry> entries = platform::ListFolder(current);
    const platform::FolderEntry* entry = Entry(entries, step);
    if (entry == nullptr || entry->isFolder == last) return {};
    current += entry->name + platform::PATH_SEPARATOR;
    found.push_back(entry->name);
  }
  return Joined(found);
}

std::wstring WhyLinuxWouldNotOpen(const std::wstring& folder, const std::wstring& fileName) {
  if (fileName.find(L'\\') != std::wstring::npos) {
    return L"separates folders with \\, which Linux takes as part of a name: use /";
  }
  const std::vector<std::wstring> steps = Steps(fileName, L"/");
  std::wstring current = folder;
  std::vector<std::wstring> onDisk;
  bool caseDiffers = false;
  for (const std::wstring& step : steps) {
    if (EndsInDotOrSpace(step)) {
      return L"ends a name in a dot or a space, which Windows drops and Linux keeps";
    }
    if (IsDots(step) || step.empty()) {
      onDisk.push_back(step);
      current += step + platform::PATH_SEPARATOR;
      continue;
    }
    const std::vector<platform::FolderEntry> entries = platform::ListFolder(current);
    const platform::FolderEntry* entry = Entry(entries, step);
    // Not listed where it opened: nothing to compare it with.
    if (entry == nullptr) return {};
    caseDiffers = caseDiffers || entry->name != step;
    onDisk.push_back(entry->name);
    current += entry->name + platform::PATH_SEPARATOR;
  }
  if (!caseDiffers) return {};
  return L"is " + Joined(onDisk) + L" on disk, and Linux matches names case included";
}

std::wstring WhyWindowsWouldNotOpen(const std::wstring& folder, const std::wstring& fileName) {
  std::wstring current = folder;
  for (const std::wstring& step : Steps(fileName, L"/")) {
    for (const wchar_t c : step) {
      if (c == L'\\') return L"has \\, which Windows takes for a separator between folders";
      if (c < 0x20 || std::wcschr(L"<>:\"|?*", c) != nullptr) {
        return L"has " + std::wstring(1, c) + L", which Windows does not allow in a file name";
      }
    }
    if (EndsInDotOrSpace(step)) {
      return L"ends a name in a dot or a space, which Windows drops, looking for another file";
    }
    if (IsWindowsDeviceName(step)) return L"uses " + step + L", which names a device on Windows";
    if (!IsDots(step) && !step.empty()) {
      for (const platform::FolderEntry& entry : platform::ListFolder(current)) {
        if (LikenessOf(step, entry.name) == Likeness::CASE) {
          return L"sits beside " + entry.name +
                 L" in its folder, and Windows, ignoring case, holds only one of the two";
        }
      }
    }
    current += step + platform::PATH_SEPARATOR;
  }
  return {};
}

std::wstring MissingSettingsHint(const std::wstring& folder) {
  const std::wstring wanted = L"setting.xml";
  const std::vector<platform::FolderEntry> entries = platform::ListFolder(folder);
  // Case first, then a name an editor lengthened, then a slip of the keys.
  const platform::FolderEntry* likeCase = nullptr;
  const platform::FolderEntry* lengthened = nullptr;
  const platform::FolderEntry* misspelt = nullptr;
  std::vector<std::wstring> nested;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isFolder) {
      if (!entry.name.empty() && entry.name[0] != L'.' &&
          platform::FileExists(SettingsPath(folder + entry.name + platform::PATH_SEPARATOR))) {
        nested.push_back(entry.name);
      }
      continue;
    }
    const Likeness likeness = LikenessOf(wanted, entry.name);
    if (likeness == Likeness::CASE && likeCase == nullptr) likeCase = &entry;
    if (Folded(entry.name).rfind(wanted + L".", 0) == 0 && lengthened == nullptr) {
      lengthened = &entry;
    }
    if (likeness == Likeness::SPELLING && misspelt == nullptr) misspelt = &entry;
  }
  if (likeCase != nullptr) {
    return L"the folder has " + likeCase->name +
           L", and names match case included here: Windows would open it";
  }
  if (const platform::FolderEntry* near = lengthened != nullptr ? lengthened : misspelt) {
    return L"the folder has " + near->name + L": the file must be named setting.xml";
  }
  if (nested.size() == 1) {
    return L"the skin is one level down, in " + nested[0] + L": that folder is the skin";
  }
  return {};
}
