#include "../ToolPlatform.h"

#include "skin/SkinFolder.h"

#include <windows.h>
#include <shlobj.h>

namespace tool {

std::vector<std::wstring> ClockSkinsFolders() { return {SkinsFolder()}; }

bool MakeFolder(const std::wstring& path) {
  if (IsFolder(path)) return true;
  // SHCreateDirectoryExW wants a full path; make one from a relative name first.
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  // When the buffer is too small, the result is the size needed, so MAX_PATH or more means that
  // nothing usable was written.
  if (length == 0 || length >= MAX_PATH) return false;
  SHCreateDirectoryExW(nullptr, full, nullptr);
  // The folder's presence decides, not the call's result, so one made meanwhile by another program
  // counts as success.
  return IsFolder(path);
}

}  // namespace tool
