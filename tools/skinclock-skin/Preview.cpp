#include "Preview.h"

#include "SkinVerdict.h"
#include "ToolPlatform.h"
#include "app/LoadSkin.h"
#include "platform/Files.h"

#include <algorithm>
#include <utility>

namespace tool {

namespace {

// Enough for any skin's folder; a folder far larger (a skin unpacked into a home folder, say) is
// watched at its top.
constexpr std::size_t MOST_WATCHED = 256;
constexpr int DEEPEST_WATCHED = 3;

void AddTree(const std::wstring& folder, int depth, std::vector<std::wstring>& paths) {
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
    if (paths.size() >= MOST_WATCHED) return;
    if (entry.name == L"." || entry.name == L"..") continue;
    const std::wstring path = folder + entry.name;
    paths.push_back(path);
    if (entry.isFolder && depth > 1) AddTree(path + platform::PATH_SEPARATOR, depth - 1, paths);
  }
}

// The folder holding `folderPath` (which ends in a separator), ending in one too; the current
// folder for a name with none.
std::wstring ParentFolder(const std::wstring& folderPath) {
  const std::wstring trimmed = folderPath.substr(0, folderPath.size() - 1);
  const std::size_t cut = trimmed.find_last_of(L"/\\");
  if (cut == std::wstring::npos) return std::wstring(L".") + platform::PATH_SEPARATOR;
  return trimmed.substr(0, cut + 1);
}

}  // namespace

PreviewSession::PreviewSession(std::wstring folder)
    : folder_(std::move(folder)),
      folderPath_(WithSeparator(folder_)),
      parentPath_(ParentFolder(folderPath_)) {}

bool PreviewSession::Reload(Clock& clock) {
  const bool showed = showing_;
  folderWasThere_ = IsFolder(folderPath_);
  ++readings_;
  SkinVerdict verdict = JudgeSkin(folder_);
  PrintVerdict(folder_, verdict);
  if (verdict.reading.check.Passed()) {
    const auto& paths = verdict.reading.check.imagePaths;
    named_.assign(paths.begin(), paths.end());
    showing_ = UseSkin(clock, std::move(verdict.reading));
  } else if (showing_) {
    PrintLine(L"  the face shown is the one last read that loaded");
  }
  return showing_ && !showed;
}

bool PreviewSession::MayChangeReading(const std::wstring& path) const {
  return path != parentPath_ || IsFolder(folderPath_) != folderWasThere_;
}

std::vector<std::wstring> PreviewSession::WatchedPaths() const {
  // The folder above shows the skin's folder deleted, renamed away or made again.
  if (!IsFolder(folderPath_)) return {parentPath_};
  std::vector<std::wstring> paths{folderPath_, parentPath_};
  AddTree(folderPath_, DEEPEST_WATCHED, paths);
  for (const std::wstring& path : named_) paths.push_back(path);
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

}  // namespace tool
