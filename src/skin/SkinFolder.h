#pragma once
// Where skins live: one sub-folder of Theme beside the executable per skin. Paths are plain
// concatenations with the platform's separator, built afresh on every call.

#include "platform/Files.h"

#include <string>
#include <vector>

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

// The folder of skins that holds a skin folder (path ending in a separator): the path up to and
// including the separator before the skin's own name; "." and a separator when there is none.
std::wstring HoldingFolder(const std::wstring& folderPath);

// Why a picture's file name is refused before any file is opened: it is absolute or names a
// drive, where every name is taken from the skin's folder; empty when it is not.
std::wstring WhyNameIsRefused(const std::wstring& fileName);

// A skin offered from one of several skins folders: its name and its skin folder path (ending in
// a separator).
struct SkinPlace {
  std::wstring name;
  std::wstring folderPath;
};

// One skins folder (ending in a separator) and its entries as ListFolder gives them.
struct SkinsFolderListing {
  std::wstring folder;
  std::vector<platform::FolderEntry> entries;
};

// The skins of several skins folders as one list: the skin folders of each (IsSkinFolder) in the
// order of its listing, folder after folder. A name that an earlier folder already offers stays
// in its place and is listed once, with the later folder's path: the later folder's skin wins.
std::vector<SkinPlace> MergeSkinListings(const std::vector<SkinsFolderListing>& listings);

// MergeSkinListings over each folder's ListFolder.
std::vector<SkinPlace> ListSkinPlaces(const std::vector<std::wstring>& skinsFolders);
