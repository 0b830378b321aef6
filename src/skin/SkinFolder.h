#pragma once
// Where skins live: one sub-folder of Theme beside the executable per skin. Paths are plain
// concatenations with the platform's separator, built afresh on every call.

#include "platform/Files.h"

#include <string>

// The executable's folder up to and including its last separator; empty when the path has none.
std::wstring ProgramFolder();

// ProgramFolder followed by "Theme" and a separator.
std::wstring SkinsFolder();

// True for an entry of the skins folder that is a skin: a folder whose name does not begin with
// a full stop.
bool IsSkinFolder(const platform::FolderEntry& entry);

// The skins folder followed by the skin's name and a separator.
std::wstring SkinFolderPath(const std::wstring& name);

// The skin folder path followed by "setting.xml".
std::wstring SettingsPath(const std::wstring& folderPath);

// The skin folder path followed by the file name exactly as written in the settings: nothing is
// added, removed or resolved.
std::wstring ImagePath(const std::wstring& folderPath, const std::wstring& fileName);
