#include "SkinFiles.h"

#include "platform/Files.h"
#include "skin/ReadSkin.h"
#include "skin/SkinFolder.h"
#include "xml/Utf8.h"

#include <fstream>
#include <iterator>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#define GETPID _getpid
#else
#include <unistd.h>
#define GETPID getpid
#endif

namespace fs = std::filesystem;

fs::path FsPath(const std::wstring& path) {
#ifdef _WIN32
  return fs::path(path);
#else
  std::string utf8;
  for (wchar_t wide : path) xml::AppendUtf8(utf8, static_cast<char32_t>(wide));
  return fs::path(utf8);
#endif
}

std::wstring WidePath(const fs::path& path) {
#ifdef _WIN32
  return path.wstring();
#else
  const std::string utf8 = path.string();
  std::wstring wide;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits: 0xC3 has one
    // follower, so 0xC3 & 0x1F is 3, and joining 0xA9 gives 3 << 6 | 0x29 = 0xE9. The bound on k
    // stops a sequence cut short from reading past the end.
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    wide += static_cast<wchar_t>(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return wide;
#endif
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path FixtureSkin(const char* name) { return fs::path(SKINCLOCK_TEST_DATA) / "skins" / name; }
fs::path Corpus(const char* relative) { return fs::path(SKINCLOCK_CORPORA) / relative; }

// The process id keeps parallel test processes apart and the counter keeps calls within one apart.
// Clearing first matters because ids are reused, and an old run may have left a folder of that
// name.
fs::path MakeScratchFolder() {
  static int made = 0;
  const fs::path folder =
      fs::temp_directory_path() /
      ("skinclock-test-" + std::to_string(GETPID()) + "-" + std::to_string(made++));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder;
}

// Owner rights are put back before deleting, since a folder its owner may not write to cannot be
// emptied.
ThemeSkins::~ThemeSkins() {
  for (const fs::path& folder : made_) {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder, ignored);
  }
}

// Numbering starts at 0 in each object, so keep only one alive at a time in a process: a second
// would pick the same name and clear the first one's folder.
std::wstring ThemeSkins::Add(const char* fixture) {
  std::wostringstream name;
  name << L".skintest-" << GETPID() << L'-' << made_.size();
  const fs::path folder = Folder(name.str());
  std::error_code ignored;
  fs::remove_all(folder, ignored);  // left by an earlier process that had the same id
  fs::create_directories(folder);
  // Copies a single level, so a fixture must hold plain files and no subfolders.
  for (const auto& entry : fs::directory_iterator(FixtureSkin(fixture)))
    fs::copy_file(entry.path(), folder / entry.path().filename());
  made_.push_back(folder);
  return name.str();
}

fs::path ThemeSkins::Folder(const std::wstring& name) const { return FsPath(SkinsFolder() + name); }

// Changes the first matching centerY in the copy's settings from 12 to 3, leaving the fixture
// itself alone. An empty name means the text was not found; the copy is still in made_ and goes
// with the rest.
std::wstring ThemeSkins::AddSmallWithSecondPivotMoved() {
  const std::wstring name = Add("Small");
  const fs::path settings = Folder(name) / "setting.xml";
  std::string text = ReadFile(settings);
  const std::string pivot = "<centerY>12</centerY>";
  const std::size_t at = text.find(pivot);
  if (at == std::string::npos) return {};
  text.replace(at, pivot.size(), "<centerY>3</centerY>");
  WriteFile(settings, text);
  return name;
}

SkinRecord ReadSkinAt(const fs::path& folder) {
  return ReadSkin(WidePath(fs::absolute(folder)) + platform::PATH_SEPARATOR).skin;
}
