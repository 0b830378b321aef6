// The zone file's watch: each way a new zone is put in place is seen, a change of another file
// beside it is not, and the watch still works after the file it followed was replaced.

#include "platform/qt/ZoneWatch.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Waits briefly for the kernel's events, then takes them.
bool ChangeSeen(platform::ZoneFileWatch& watch) {
  pollfd ready{watch.Descriptor(), POLLIN, 0};
  ::poll(&ready, 1, 200);
  return watch.TakeChange();
}

TEST(ZoneWatch, SeesEachWayOfPuttingANewZoneInPlace) {
  char pattern[] = "/tmp/skinclock-zone-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  Write(folder / "Paris", "one");
  Write(folder / "Tokyo", "two");
  fs::create_symlink(folder / "Paris", folder / "localtime");
  platform::ZoneFileWatch watch((folder / "localtime").string());
  ASSERT_GE(watch.Descriptor(), 0);

  const struct {
    const char* how;
    std::function<void()> change;
    bool seen;
  } cases[] = {
      {"another file beside it", [&] { Write(folder / "adjtime", "x"); }, false},
      {"the zone data rewritten", [&] { Write(folder / "Paris", "three"); }, true},
      {"the link replaced by rename",
       [&] {
         fs::create_symlink(folder / "Tokyo", folder / "localtime.new");
         fs::rename(folder / "localtime.new", folder / "localtime");
       },
       true},
      // Followed through the new link, no longer through the old one.
      {"the new zone's data rewritten", [&] { Write(folder / "Tokyo", "four"); }, true},
      {"the old zone's data rewritten", [&] { Write(folder / "Paris", "five"); }, false},
      {"the link removed", [&] { fs::remove(folder / "localtime"); }, true},
      {"a plain file put there", [&] { Write(folder / "localtime", "six"); }, true},
      {"that file rewritten", [&] { Write(folder / "localtime", "seven"); }, true},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(ChangeSeen(watch), c.seen) << c.how;
  }
  fs::remove_all(folder);
}

TEST(ZoneWatch, AFolderThatIsNotThereGivesNoWatch) {
  platform::ZoneFileWatch watch("/nonexistent-skinclock-folder/localtime");
  EXPECT_EQ(watch.Descriptor(), -1);
  EXPECT_FALSE(watch.TakeChange());
}

}  // namespace
