// Where the Linux clock looks for a user's own skins.

#include "platform/qt/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> Saved(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

TEST(UserSkinsFolder, FollowsXdgDataHomeElseTheHomeFolder) {
  const auto home = Saved("HOME");
  const auto data = Saved("XDG_DATA_HOME");
  setenv("HOME", "/home/someone", 1);
  const struct {
    const char* dataHome;  // null: unset
    const wchar_t* folder;
  } cases[] = {{"/srv/data", L"/srv/data/skinclock/Theme/"},
               {"/srv/data/", L"/srv/data/skinclock/Theme/"},
               {nullptr, L"/home/someone/.local/share/skinclock/Theme/"},
               {"", L"/home/someone/.local/share/skinclock/Theme/"},
               // Not absolute, so not valid: the default holds.
               {"relative/data", L"/home/someone/.local/share/skinclock/Theme/"}};
  for (const auto& c : cases) {
    Restore("XDG_DATA_HOME", c.dataHome ? std::optional<std::string>(c.dataHome) : std::nullopt);
    EXPECT_EQ(platform::UserSkinsFolder(), c.folder) << (c.dataHome ? c.dataHome : "unset");
  }
  Restore("HOME", home);
  Restore("XDG_DATA_HOME", data);
}

}  // namespace
