// A picture's name may reach into the skin's sub-folders and up into the folder of skins that
// holds it, and no further: a stranger's skin must not show a picture from anywhere else the user
// can read, whether its name climbs out, is absolute, or passes through a link.

#include "SkinFiles.h"
#include "skin/ReadSkin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// root/Theme/Skin (the Small fixture with its pictures in img/ too), root/Theme/shared.png,
// root/outside/secret.png and root/outside/Real, a whole skin outside the folder of skins.
class PictureBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(skin_ / "img");
    fs::create_directories(root_ / "outside");
    for (const auto& entry : fs::directory_iterator(FixtureSkin("Small"))) {
      fs::copy_file(entry.path(), skin_ / entry.path().filename());
      fs::copy_file(entry.path(), skin_ / "img" / entry.path().filename());
    }
    fs::copy_file(FixtureSkin("Small") / "hour.png", theme_ / "shared.png");
    fs::copy_file(FixtureSkin("Small") / "hour.png", root_ / "outside" / "secret.png");
    fs::copy(FixtureSkin("Small"), root_ / "outside" / "Real");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // False, with the test skipped, where this system makes no symbolic links.
  bool Link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    if (fs::is_directory(link.parent_path() / target)) {
      fs::create_directory_symlink(target, link, error);
    } else {
      fs::create_symlink(target, link, error);
    }
    return !error;
  }

  // The hour needle named so; the skin's reading.
  SkinReading ReadWithHour(const std::string& name) {
    std::string settings = ReadFile(FixtureSkin("Small") / "setting.xml");
    settings.replace(settings.find("hour.png"), 8, name);
    WriteFile(skin_ / "setting.xml", settings);
    return ReadSkin(WidePath(skin_) + platform::PATH_SEPARATOR);
  }

  const fs::path root_ = MakeScratchFolder();
  const fs::path theme_ = root_ / "Theme";
  const fs::path skin_ = theme_ / "Skin";
};

void ExpectHourRefused(const SkinReading& reading, const wchar_t* why) {
  EXPECT_EQ(reading.check.refusal, SkinRefusal::HOUR_FILE_DOES_NOT_OPEN);
  EXPECT_NE(reading.check.whyNotOpen.find(why), std::wstring::npos) << reading.check.whyNotOpen;
  EXPECT_FALSE(reading.skin.dialImage);
}

TEST_F(PictureBounds, NamesWithinTheFolderOfSkinsLoad) {
  for (const char* name : {"img/hour.png", "../shared.png", "img/../../shared.png",
                           "../Skin/img/hour.png", "../../Theme/shared.png"}) {
    const SkinReading reading = ReadWithHour(name);
    EXPECT_TRUE(reading.check.Passed()) << name << ": " << RefusalReason(reading.check);
  }
}

TEST_F(PictureBounds, NamesLeadingOutAreRefusedBeforeAnythingIsRead) {
  ExpectHourRefused(ReadWithHour("../../outside/secret.png"), L"leads out of the folder of skins");
  ExpectHourRefused(ReadWithHour("img/../../../outside/secret.png"),
                    L"leads out of the folder of skins");
  ExpectHourRefused(ReadWithHour(FsPath(WidePath(root_ / "outside" / "secret.png")).string()),
                    platform::PATH_SEPARATOR == L'/' ? L"an absolute name" : L"names a drive");
  ExpectHourRefused(ReadWithHour("/shared.png"), L"an absolute name");
  ExpectHourRefused(ReadWithHour("\\shared.png"), L"an absolute name");
  ExpectHourRefused(ReadWithHour("C:shared.png"), L"names a drive");
}

TEST_F(PictureBounds, LinksCountWhereTheyLead) {
  if (!Link(fs::path("..") / ".." / "outside" / "secret.png", skin_ / "out.png") ||
      !Link(fs::path("..") / "shared.png", skin_ / "in.png") ||
      !Link(fs::path("..") / ".." / "outside", skin_ / "far") ||
      !Link(fs::path("..") / "outside" / "Real", theme_ / "Linked")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  ExpectHourRefused(ReadWithHour("out.png"), L"leads out of the folder of skins");
  ExpectHourRefused(ReadWithHour("far/secret.png"), L"leads out of the folder of skins");
  EXPECT_TRUE(ReadWithHour("in.png").check.Passed());
  // A skin folder linked in from elsewhere keeps its own pictures.
  EXPECT_TRUE(ReadSkin(WidePath(theme_ / "Linked") + platform::PATH_SEPARATOR).check.Passed());
}

}  // namespace
