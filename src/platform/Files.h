#pragma once
// Files and folders as the skin rules need them. Paths are wide strings built by plain
// concatenation with PATH_SEPARATOR.

#include <string>
#include <vector>

namespace platform {

extern const wchar_t PATH_SEPARATOR;

// The one test of whether a file is present: it opens for reading while letting others read and
// write it. A folder never passes.
bool FileExists(const std::wstring& path);

// Why the path fails FileExists, in a few words ("No such file", "it is a folder"), from the same
// open; empty when it passes.
std::wstring WhyFileDoesNotOpen(const std::wstring& path);

// The executable's full path (symbolic links resolved on Linux); empty when it can't be read.
std::wstring ModulePath();

struct FolderEntry {
  std::wstring name;
  bool isFolder = false;
};

// Every entry of the folder, "." and ".." included where the system lists them, in the order the
// skins are offered: the system's own on Windows, by name without regard to case on Linux.
// Empty when the folder can't be read.
std::vector<FolderEntry> ListFolder(const std::wstring& folder);

}  // namespace platform
