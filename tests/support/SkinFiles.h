#pragma once
// File helpers for the skin tests, and temporary skin folders in the Theme folder beside the test
// executable. Folder names begin with a full stop, so a catalogue listing run at the same time
// by another test process never offers them.

#include "skin/SkinRecord.h"

#include <filesystem>
#include <string>
#include <vector>

// The wide path as the platform layer opens it (UTF-16 on Windows, UTF-8 bytes elsewhere).
std::filesystem::path FsPath(const std::wstring& path);
std::wstring WidePath(const std::filesystem::path& path);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Where the committed fixture skins lie (tests/data/skins) and the corpora.
std::filesystem::path FixtureSkin(const char* name);
std::filesystem::path Corpus(const char* relative);

// The skin in a folder as the clock reads it; an empty record where it is refused.
SkinRecord ReadSkinAt(const std::filesystem::path& folder);

// A new empty folder of this process's own in the temporary folder; the caller removes it.
std::filesystem::path MakeScratchFolder();

class ThemeSkins {
 public:
  ThemeSkins() = default;
  ~ThemeSkins();
  ThemeSkins(const ThemeSkins&) = delete;
  ThemeSkins& operator=(const ThemeSkins&) = delete;

  // A new skin folder holding a copy of the fixture skin's files; returns the skin's name.
  std::wstring Add(const char* fixture);
  // The skin folder of a name given by Add.
  std::filesystem::path Folder(const std::wstring& name) const;
  // A copy of the Small fixture with the same pictures and size, its second needle's pivot
  // elsewhere: a skin change that keeps the face's size and dial. Empty when it can't be made.
  std::wstring AddSmallWithSecondPivotMoved();

 private:
  std::vector<std::filesystem::path> made_;
};
