#include "skin/SkinFolder.h"

std::wstring ProgramFolder() {
  const std::wstring module = platform::ModulePath();
  const std::size_t last = module.rfind(platform::PATH_SEPARATOR);
  if (last == std::wstring::npos) return {};
  return module.substr(0, last + 1);
}

std::wstring SkinsFolder() { return ProgramFolder() + L"Theme" + platform::PATH_SEPARATOR; }

bool IsSkinFolder(const platform::FolderEntry& entry) {
  return entry.isFolder && !entry.name.empty() && entry.name[0] != L'.';
}

std::wstring SkinFolderPath(const std::wstring& name) {
  return SkinsFolder() + name + platform::PATH_SEPARATOR;
}

std::wstring SettingsPath(const std::wstring& folderPath) { return folderPath + L"setting.xml"; }

std::wstring ImagePath(const std::wstring& folderPath, const std::wstring& fileName) {
  return folderPath + fileName;
}
