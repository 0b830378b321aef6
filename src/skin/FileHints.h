#pragma once
// What the skin folder holds where a name finds no file, and how the other platform would read a
// name: Windows finds files ignoring case, takes \ and / alike between folders and drops a name's
// trailing dots and spaces; Linux takes a name as it is written.

#include <string>

// True for the Windows build.
bool OnWindows();

// The file that `fileName` reaches from the folder (ending in a separator) as Windows finds
// files, as the folder spells it, with / between steps; empty when there is none.
std::wstring FoundAsWindowsFinds(const std::wstring& folder, const std::wstring& fileName);

// Why Linux would not open a name that opens on Windows ("is Dial.PNG on disk, ..."); empty when
// it would.
std::wstring WhyLinuxWouldNotOpen(const std::wstring& folder, const std::wstring& fileName);

// Why Windows would not open, or could not hold, a file that a name opens on Linux ("has ':',
// which Windows does not allow in a file name"); empty when it would.
std::wstring WhyWindowsWouldNotOpen(const std::wstring& folder, const std::wstring& fileName);

// What the folder holds where setting.xml does not open: a name like it, or the one sub-folder
// that has one ("the skin is one level down, in Harbour"); empty when there is neither.
std::wstring MissingSettingsHint(const std::wstring& folder);
