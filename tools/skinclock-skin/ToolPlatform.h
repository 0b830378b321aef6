#pragma once
// What the tool needs from the system beyond the clock's own platform layer: the clock's skins
// folders and a folder for the output. One implementation in qt/, one in win32/.

#include "platform/Console.h"
#include "platform/Files.h"
#include "skin/Printable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tool {

// The skins folders the clock offers skins from on this platform, in its order, each ending in a
// separator: Theme beside the program, and on Linux the user's own after it.
std::vector<std::wstring> ClockSkinsFolders();

// What a path names, as the skin rules see it (platform/Files.h).
using platform::FileSize;
using platform::IsFolder;

// Makes the folder and any missing parents; true when it exists afterwards.
bool MakeFolder(const std::wstring& path);

// One line of text with its line end, to standard output or standard error, every control
// character in it escaped.
inline void PrintLine(const std::wstring& line) { platform::WriteStandardOutput(Printable(line)); }
inline void PrintErrorLine(const std::wstring& line) {
  platform::WriteStandardError(Printable(line));
}

}  // namespace tool
