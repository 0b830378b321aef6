#include "skin/SkinFolder.h"

#include <unordered_map>

std::wstring ProgramFolder() {
  const std::wstring module = platform::ModulePath();
  const std::size_t last = module.rfind(platform::PATH_SEPARATOR);
  // A module path without a separator gives an empty folder, which makes SkinsFolder a relative
  // path.
  if (last == std::wstring::npos) return {};
  return module.substr(0, last + 1);
}

std::wstring SkinsFolder() { return ProgramFolder() + L"Theme" + platform::PATH_SEPARATOR; }

bool IsSkinFolder(const platform::FolderEntry& entry) {
  // The leading dot test also drops the "." and ".." entries.
  return entry.isFolder && !entry.name.empty() && entry.name[0] != L'.';
}

std::wstring SkinFolderPath(const std::wstring& name) {
  return SkinsFolder() + name + platform::PATH_SEPARATOR;
}

std::wstring SettingsPath(const std::wstring& folderPath) { return folderPath + L"setting.xml"; }

std::wstring ImagePath(const std::wstring& folderPath, const std::wstring& fileName) {
  return folderPath + fileName;
}

namespace {
// '/' separates folders on both platforms.
bool IsSeparator(wchar_t c) { return c == L'/' || c == platform::PATH_SEPARATOR; }
}  // namespace

std::wstring HoldingFolder(const std::wstring& folderPath) {
  std::size_t end = folderPath.size();
  while (end > 0 && IsSeparator(folderPath[end - 1])) --end;
  while (end > 0 && !IsSeparator(folderPath[end - 1])) --end;
  if (end == 0) return std::wstring(L".") + platform::PATH_SEPARATOR;
  return folderPath.substr(0, end);
}

std::wstring WhyNameIsRefused(const std::wstring& fileName) {
  if (!fileName.empty() && (fileName[0] == L'/' || fileName[0] == L'\\')) {
    return L"an absolute name, and a picture is named from the skin's folder";
  }
  const bool letter = !fileName.empty() && ((fileName[0] >= L'A' && fileName[0] <= L'Z') ||
                                            (fileName[0] >= L'a' && fileName[0] <= L'z'));
  if (letter && fileName.size() >= 2 && fileName[1] == L':') {
    return L"it names a drive, and a picture is named from the skin's folder";
  }
  return {};
}

std::vector<SkinPlace> MergeSkinListings(const std::vector<SkinsFolderListing>& listings) {
  std::vector<SkinPlace> places;
  // Where each name is listed: a search of the list for each entry would make a folder of many
  // thousand skins take minutes to start.
  std::unordered_map<std::wstring, std::size_t> listed;
  for (const SkinsFolderListing& listing : listings) {
    for (const platform::FolderEntry& entry : listing.entries) {
      if (!IsSkinFolder(entry)) continue;
      SkinPlace place{entry.name, listing.folder + entry.name + platform::PATH_SEPARATOR};
      // If the name is new, places.size() is the index its place is about to get; if not, emplace
      // changes nothing and `at` gives the earlier index.
      const auto [at, isNew] = listed.emplace(entry.name, places.size());
      if (isNew) {
        places.push_back(std::move(place));
      } else {
        // A later listing wins but keeps the earlier position: A, B followed by B, C gives A, the
        // second B, C.
        places[at->second] = std::move(place);
      }
    }
  }
  return places;
}

std::vector<SkinPlace> ListSkinPlaces(const std::vector<std::wstring>& skinsFolders) {
  std::vector<SkinsFolderListing> listings;
  for (const std::wstring& folder : skinsFolders) {
    listings.push_back({folder, platform::ListFolder(folder)});
  }
  return MergeSkinListings(listings);
}
