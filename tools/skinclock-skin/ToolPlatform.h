#pragma once
// What the tool needs from the system beyond the clock's own platform layer: what a path names,
// a folder for the output, and console text. One implementation in qt/, one
// in win32/.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tool {

// The skins folders the clock offers skins from on this platform, in its order, each ending in a
// separator: Theme beside the program, and on Linux the user's own after it.
std::vector<std::wstring> ClockSkinsFolders();

// True when the path names a folder.
bool IsFolder(const std::wstring& path);

// The file's size in bytes; -1 when it can't be read.
std::int64_t FileSize(const std::wstring& path);

// Makes the folder and any missing parents; true when it exists afterwards.
bool MakeFolder(const std::wstring& path);

// One line of text with its line end, to standard output or standard error.
void PrintLine(const std::wstring& line);
void PrintErrorLine(const std::wstring& line);

}  // namespace tool
