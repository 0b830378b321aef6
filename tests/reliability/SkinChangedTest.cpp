// A skin's files deleted or changed while it is shown: the face goes on drawing from the images
// already decoded, and choosing that skin again is refused without touching what is shown.

#include "app/LoadSkin.h"
#include "PlatformSeam.h"
#include "face/DrawClock.h"
#include "platform/Surface.h"
#include "SkinFiles.h"
#include "SkinInUse.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t SMALL_DIAL = 0xFF2828A0;
constexpr std::uint32_t SECOND_NEEDLE = 0xFF0000FF;

fs::path Moved(const fs::path& folder) { return fs::path(folder.string() + "-moved"); }

struct Change {
  const char* label;
  std::function<void(const fs::path& folder)> apply;
};

class SkinChangedWhileShown : public ::testing::TestWithParam<Change> {
 protected:
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(Moved(skins_.Folder(name_)), ignored);
  }
  ThemeSkins skins_;
  const std::wstring name_ = skins_.Add("Small");
  TestWindow window_{70, 80, 10, 10};
  Clock clock_ = ClockOn(window_);
};

TEST_P(SkinChangedWhileShown, FaceGoesOnAndTheSkinIsRefusedAgain) {
  const std::wstring& name = name_;
  ASSERT_TRUE(LoadSkin(clock_, name));

  GetParam().apply(skins_.Folder(name));

  // The next redraw still has all it needs.
  const std::uint64_t faceBefore = window_.FaceKey();
  clock_.Draw();
  EXPECT_NE(window_.FaceKey(), faceBefore);
  EXPECT_EQ(window_.FacePixel(0, 0), SMALL_DIAL);
  platform::Surface surface(clock_.CurrentSkin.dialWidth, clock_.CurrentSkin.dialHeight);
  ComposeFace(clock_.CurrentSkin, 0, 0, 0, surface);
  EXPECT_EQ(platform::PixelAt(surface, 0, 0), SMALL_DIAL);
  EXPECT_EQ(platform::PixelAt(surface, 20, 13), SECOND_NEEDLE);

  // Chosen again, it is refused and what is shown stays.
  const SkinInUse shown = SkinInUse::Now(clock_, window_);
  EXPECT_FALSE(LoadSkin(clock_, name));
  EXPECT_EQ(SkinInUse::Now(clock_, window_), shown);
}

void Remove(const fs::path& path) { fs::remove_all(path); }

INSTANTIATE_TEST_SUITE_P(
    Changes, SkinChangedWhileShown,
    ::testing::Values(
        Change{"FolderDeleted", [](const fs::path& f) { Remove(f); }},
        Change{"SettingsDeleted", [](const fs::path& f) { Remove(f / "setting.xml"); }},
        Change{"SettingsCutShort",
               [](const fs::path& f) {
                 WriteFile(f / "setting.xml", ReadFile(f / "setting.xml").substr(0, 60));
               }},
        Change{"SecondNeedleDeleted", [](const fs::path& f) { Remove(f / "second.png"); }},
        // The images drawn are the ones decoded at load, not whatever the files now hold.
        Change{"DialOverwrittenAndHourDeleted",
               [](const fs::path& f) {
                 WriteFile(f / "dial.png", "not a picture any more");
                 Remove(f / "hour.png");
               }},
        Change{"FolderRenamed", [](const fs::path& f) { fs::rename(f, Moved(f)); }}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
