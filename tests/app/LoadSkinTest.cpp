#include "ImageBytes.h"
#include "PlatformSeam.h"
#include "SkinFiles.h"
#include "SkinInUse.h"
#include "TestWindow.h"
#include "app/LoadSkin.h"
#include "app/SkinCatalogue.h"
#include "platform/ClockWindow.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "skin/ReadSkin.h"
#include "skin/RefusalDetail.h"
#include "skin/SkinCheck.h"
#include "skin/SkinFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::string SEP = platform::PATH_SEPARATOR == L'\\' ? "\\" : "/";
constexpr std::uint32_t SMALL_DIAL = 0xFF2828A0;  // opaque (40, 40, 160)

std::string Part(const char* element, const char* fileName, bool centres = true) {
  std::string xml = std::string("<") + element + ">";
  if (fileName != nullptr) xml += std::string("<filename>") + fileName + "</filename>";
  if (centres) xml += "<centerX>3</centerX><centerY>4</centerY>";
  return xml + "</" + element + ">";
}

std::string Parts(const char* dial = "dial.png", const char* hour = "hour.png",
                  const char* minute = "minute.png", const char* second = "second.png",
                  bool centres = true) {
  return Part("dial", dial, centres) + Part("hourNeedle", hour, centres) +
         Part("minuteNeedle", minute, centres) + Part("secondNeedle", second, centres);
}

std::string Settings(const char* dial = "dial.png", const char* hour = "hour.png",
                     const char* minute = "minute.png", const char* second = "second.png",
                     bool centres = true) {
  return "<?xml version=\"1.0\"?><skin>" + Parts(dial, hour, minute, second, centres) + "</skin>";
}

const std::array<std::int32_t, 8> SMALL_CENTRES{20, 15, 2, 8, 1, 10, 1, 12};

class SkinLoading : public ::testing::Test {
 protected:
  // A copy of Small whose setting.xml is the given text (none when null).
  std::wstring SkinWithSettings(const char* settings) {
    const std::wstring name = skins_.Add("Small");
    fs::create_directory(skins_.Folder(name) / "sub");
    if (settings == nullptr)
      fs::remove(skins_.Folder(name) / "setting.xml");
    else
      WriteFile(skins_.Folder(name) / "setting.xml", settings);
    return name;
  }

  ThemeSkins skins_;
  TestWindow window_{100, 120, 10, 10};
  Clock clock_ = ClockOn(window_);
};

TEST_F(SkinLoading, PutsTheWholeSkinInUse) {
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Small")));
  const SkinRecord& s = clock_.CurrentSkin;
  ASSERT_TRUE(s.dialImage && s.hourImage && s.minuteImage && s.secondImage);
  EXPECT_EQ(s.dialWidth, 40);
  EXPECT_EQ(s.dialHeight, 30);
  EXPECT_EQ(platform::ImageHeight(*s.hourImage), 10u);
  EXPECT_EQ(platform::ImageHeight(*s.minuteImage), 12u);
  EXPECT_EQ(platform::ImageHeight(*s.secondImage), 14u);
  EXPECT_EQ(Centres(s), SMALL_CENTRES);
  const raster::PixelRect rect = clock_.window->Rect();
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 120);
  EXPECT_EQ(rect.right, 140);
  EXPECT_EQ(rect.bottom, 150);
  // The window took the face, the dial's opaque corners included.
  EXPECT_NE(window_.FaceKey(), 0u);
  EXPECT_EQ(window_.FacePixel(0, 0), SMALL_DIAL);
  EXPECT_EQ(window_.FacePixel(39, 29), SMALL_DIAL);
}

struct RefusalCase {
  const char* label;
  const char* settings;  // null: no settings file
  SkinRefusal refusal;
  const char* fileName;  // the element text reported for a file that does not open
};

class SkinRefusals : public SkinLoading, public ::testing::WithParamInterface<RefusalCase> {};

// Each check refuses on its own, and a refused skin leaves the skin in use, the window and the
// face exactly as they were.
TEST_P(SkinRefusals, LeaveTheSkinInUseUntouched) {
  const RefusalCase& c = GetParam();
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Large")));
  const std::wstring broken = SkinWithSettings(c.settings);
  const SkinInUse before = SkinInUse::Now(clock_, window_);

  EXPECT_FALSE(LoadSkin(clock_, broken));
  EXPECT_EQ(SkinInUse::Now(clock_, window_), before);

  const SkinReading reading = ReadSkin(SkinFolderPath(broken));
  EXPECT_EQ(reading.check.refusal, c.refusal);
  EXPECT_FALSE(reading.skin.dialImage || reading.skin.hourImage);

  std::optional<XmlDocument> document;
  SkinPictures pictures;
  const SkinCheck check = CheckSkinFolder(SkinFolderPath(broken), document, pictures);
  EXPECT_EQ(check.refusal, c.refusal);
  // No XML engine is made for a settings file that does not open.
  EXPECT_EQ(document.has_value(), c.refusal != SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN);
  if (c.fileName != nullptr) {
    EXPECT_EQ(check.fileName, std::wstring(c.fileName, c.fileName + std::strlen(c.fileName)));
    EXPECT_EQ(check.path, SkinFolderPath(broken) + check.fileName);
  }
}

// The refusal a loader hands back carries the closer look the skin tool prints, so that the clock
// can say why in the tool's words; the text as a whole is the same for every reader.
TEST_F(SkinLoading, ARefusalSaysWhyInTheToolsWords) {
  const std::wstring misspelt = SkinWithSettings(
      ("<skin>" + Part("dial", "dial.png") + Part("hourNeedle", "hour.png") +
       Part("minuteNeedle", "minute.png") + Part("secondNeedel", "second.png") + "</skin>")
          .c_str());
  SkinCheck refusal;
  EXPECT_FALSE(LoadSkin(clock_, misspelt, &refusal));
  EXPECT_EQ(RefusalText(refusal),
            L"secondNeedle/filename: no such element (<skin> has no <secondNeedle>; it has "
            L"<secondNeedel> (misspelt?), <dial>, <hourNeedle>, <minuteNeedle>)");
  EXPECT_EQ(RefusalText(ReadSkin(SkinFolderPath(misspelt)).check), RefusalText(refusal));

  const std::wstring empty = skins_.Add("Small");
  WriteFile(skins_.Folder(empty) / "hour.png", "");
  EXPECT_FALSE(LoadSkin(clock_, empty, &refusal));
  EXPECT_EQ(RefusalText(refusal),
            L"hourNeedle/filename \"hour.png\": the picture does not decode (it is empty)");
  // Nothing more to say: no empty brackets.
  refusal.detail.clear();
  EXPECT_EQ(RefusalText(refusal), L"hourNeedle/filename \"hour.png\": the picture does not decode");
}

const std::string NOT_WELL_FORMED = "<skin><dial><filename>dial.png</filename></dial>";
const std::string NO_DIAL = Settings(nullptr);
const std::string DIAL_FILE_MISSING = Settings("nodial.png");
const std::string NO_HOUR = Settings("dial.png", nullptr);
const std::string HOUR_FILE_MISSING = Settings("dial.png", "nohour.png");
const std::string NO_MINUTE = Settings("dial.png", "hour.png", nullptr);
const std::string MINUTE_FILE_MISSING = Settings("dial.png", "hour.png", "nominute.png");
const std::string NO_SECOND = Settings("dial.png", "hour.png", "minute.png", nullptr);
const std::string SECOND_FILE_MISSING = Settings("dial.png", "hour.png", "minute.png", "nosec.png");
const std::string DIAL_MISSING_AND_NO_HOUR = Settings("nodial.png", nullptr);
const std::string OTHER_ROOT = "<clock>" + Parts() + "</clock>";
const std::string DEFAULT_NAMESPACE = "<skin xmlns=\"urn:skinclock\">" + Parts() + "</skin>";
const std::string FILENAME_ATTRIBUTE =
    "<skin><dial filename=\"dial.png\"><centerX>3</centerX></dial>" +
    Part("hourNeedle", "hour.png") + Part("minuteNeedle", "minute.png") +
    Part("secondNeedle", "second.png") + "</skin>";
const std::string EMPTY_FILENAME = Settings("");
const std::string FOLDER_FILENAME = Settings("sub");

INSTANTIATE_TEST_SUITE_P(
    Checks, SkinRefusals,
    ::testing::Values(
        RefusalCase{"SettingsMissing", nullptr, SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN, nullptr},
        RefusalCase{"NotWellFormed", NOT_WELL_FORMED.c_str(), SkinRefusal::SETTINGS_NOT_XML,
                    nullptr},
        RefusalCase{"NoDialName", NO_DIAL.c_str(), SkinRefusal::DIAL_FILENAME_MISSING, nullptr},
        RefusalCase{"DialFileMissing", DIAL_FILE_MISSING.c_str(),
                    SkinRefusal::DIAL_FILE_DOES_NOT_OPEN, "nodial.png"},
        RefusalCase{"NoHourName", NO_HOUR.c_str(), SkinRefusal::HOUR_FILENAME_MISSING, nullptr},
        RefusalCase{"HourFileMissing", HOUR_FILE_MISSING.c_str(),
                    SkinRefusal::HOUR_FILE_DOES_NOT_OPEN, "nohour.png"},
        RefusalCase{"NoMinuteName", NO_MINUTE.c_str(), SkinRefusal::MINUTE_FILENAME_MISSING,
                    nullptr},
        RefusalCase{"MinuteFileMissing", MINUTE_FILE_MISSING.c_str(),
                    SkinRefusal::MINUTE_FILE_DOES_NOT_OPEN, "nominute.png"},
        RefusalCase{"NoSecondName", NO_SECOND.c_str(), SkinRefusal::SECOND_FILENAME_MISSING,
                    nullptr},
        RefusalCase{"SecondFileMissing", SECOND_FILE_MISSING.c_str(),
                    SkinRefusal::SECOND_FILE_DOES_NOT_OPEN, "nosec.png"},
        RefusalCase{"FirstFailureWins", DIAL_MISSING_AND_NO_HOUR.c_str(),
                    SkinRefusal::DIAL_FILE_DOES_NOT_OPEN, "nodial.png"},
        RefusalCase{"OtherRoot", OTHER_ROOT.c_str(), SkinRefusal::DIAL_FILENAME_MISSING, nullptr},
        RefusalCase{"DefaultNamespace", DEFAULT_NAMESPACE.c_str(),
                    SkinRefusal::DIAL_FILENAME_MISSING, nullptr},
        RefusalCase{"AttributeNotElement", FILENAME_ATTRIBUTE.c_str(),
                    SkinRefusal::DIAL_FILENAME_MISSING, nullptr},
        RefusalCase{"EmptyFileName", EMPTY_FILENAME.c_str(), SkinRefusal::DIAL_FILE_DOES_NOT_OPEN,
                    ""},
        RefusalCase{"FileNameIsAFolder", FOLDER_FILENAME.c_str(),
                    SkinRefusal::DIAL_FILE_DOES_NOT_OPEN, "sub"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(SkinLoading, LargerDialGrowsTheWindowRightAndDown) {
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Small")));
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Large")));
  const raster::PixelRect rect = clock_.window->Rect();
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 120);
  EXPECT_EQ(rect.right, 160);
  EXPECT_EQ(rect.bottom, 170);
  EXPECT_EQ(window_.FacePixel(59, 0) >> 24, 0xFFu);
}

// Each clock holds its own skin and draws on its own window: loading into one leaves the other
// as it was.
TEST_F(SkinLoading, EachClockKeepsItsOwnSkinAndWindow) {
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Small")));
  const SkinInUse first = SkinInUse::Now(clock_, window_);
  TestWindow otherWindow(300, 320, 10, 10);
  Clock other = ClockOn(otherWindow);
  ASSERT_TRUE(LoadSkin(other, skins_.Add("Large")));
  EXPECT_EQ(SkinInUse::Now(clock_, window_), first);
  EXPECT_EQ(other.CurrentSkin.dialWidth, 60);
  EXPECT_EQ(other.window->Rect().right, 360);
  EXPECT_NE(otherWindow.FaceKey(), 0u);
  EXPECT_EQ(otherWindow.FacePixel(59, 0) >> 24, 0xFFu);
  // A clock with no window yet draws nothing and fails nothing.
  Clock unshown;
  EXPECT_TRUE(LoadSkin(unshown, skins_.Add("Small")));
  EXPECT_EQ(unshown.window, nullptr);
  EXPECT_EQ(SkinInUse::Now(clock_, window_), first);
}

TEST_F(SkinLoading, ReloadingTheSkinInUseReadsItAgain) {
  const std::wstring name = skins_.Add("Small");
  ASSERT_TRUE(LoadSkin(clock_, name));
  const std::uint64_t firstFace = window_.FaceKey();
  WriteFile(skins_.Folder(name) / "setting.xml", Settings());  // all centres now 3, 4
  ASSERT_TRUE(LoadSkin(clock_, name));
  EXPECT_EQ(clock_.CurrentSkin.dialCenterX, 3);
  EXPECT_EQ(clock_.CurrentSkin.secondCenterY, 4);
  EXPECT_EQ(clock_.window->Rect().right, 140);
  EXPECT_NE(window_.FaceKey(), firstFace);
}

TEST_F(SkinLoading, FileNamesReachSubFoldersAndParentFolders) {
  const std::wstring other = skins_.Add("Large");
  const std::string upAndOver = ".." + SEP + std::string(FsPath(other).string()) + SEP + "dial.png";
  const std::string down = "sub" + SEP + "hour.png";
  const std::wstring name = SkinWithSettings(Settings(upAndOver.c_str(), down.c_str()).c_str());
  fs::rename(skins_.Folder(name) / "hour.png", skins_.Folder(name) / "sub" / "hour.png");
  ASSERT_TRUE(LoadSkin(clock_, name));
  EXPECT_EQ(clock_.CurrentSkin.dialWidth, 60);  // Large's dial
  EXPECT_EQ(platform::ImageHeight(*clock_.CurrentSkin.hourImage), 10u);
}

struct PictureCase {
  const char* label;
  std::size_t part;
  std::string bytes;
  const wchar_t* reason = L"the picture does not decode";
};

class UndecodedPictures : public SkinLoading, public ::testing::WithParamInterface<PictureCase> {};

// A picture that decodes to none refuses its skin as a missing file does: a choice leaves the skin
// in use as it was, and at start the next skin is the one put in use.
TEST_P(UndecodedPictures, RefuseTheirSkin) {
  const PictureCase& c = GetParam();
  const char* const files[] = {"dial.png", "hour.png", "minute.png", "second.png"};
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Large")));
  const SkinInUse before = SkinInUse::Now(clock_, window_);
  const std::wstring broken = skins_.Add("Small");
  WriteFile(skins_.Folder(broken) / files[c.part], c.bytes);

  SkinCheck refusal;
  EXPECT_FALSE(LoadSkin(clock_, broken, &refusal));
  EXPECT_EQ(SkinInUse::Now(clock_, window_), before);
  EXPECT_EQ(refusal.refusal, PictureDoesNotDecode(c.part));
  EXPECT_EQ(RefusedPart(refusal.refusal), c.part);
  EXPECT_FALSE(FileNameIsMissing(refusal.refusal));
  EXPECT_EQ(refusal.expression, SKIN_PARTS[c.part].fileNameExpression);
  EXPECT_EQ(refusal.path, SkinFolderPath(broken) + refusal.fileName);
  EXPECT_EQ(RefusalReason(refusal),
            ElementLabel(refusal.expression) + L" \"" + refusal.fileName + L"\": " + c.reason);

  const SkinReading reading = ReadSkin(SkinFolderPath(broken));
  EXPECT_EQ(reading.check.refusal, refusal.refusal);
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) EXPECT_FALSE(reading.skin.Image(part));

  Clock starting = ClockOn(window_);
  const std::wstring good = skins_.Add("Large");
  const SkinCatalogue catalogue =
      BuildCatalogue({{broken, SkinFolderPath(broken)}, {good, SkinFolderPath(good)}},
                     [&](const std::wstring& name) { return LoadSkin(starting, name); });
  EXPECT_EQ(catalogue.inUse, SKIN_COMMAND_BASE + 2);
  EXPECT_EQ(starting.CurrentSkin.dialWidth, 60);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, UndecodedPictures,
    ::testing::Values(PictureCase{"DialPlainText", 0, "not a picture"},
                      PictureCase{"DialEmpty", 0, ""},
                      PictureCase{"HourTiff", 1, image_bytes::Tiff(4, 4)},
                      PictureCase{"MinuteCutOffPng", 2, image_bytes::Png(4, 12).substr(0, 40)},
                      PictureCase{"SecondBeyondTheSizeBound", 3, image_bytes::Png(60000, 60000),
                                  L"the picture is too large"},
                      PictureCase{"DialOfThousandsOfScans", 0,
                                  image_bytes::JpegScans(64, 64, 1, true, 3000),
                                  L"the picture has too many scans"},
                      PictureCase{"HourBeyondTheBudgetAlone", 1, image_bytes::Png(8192, 8192),
                                  L"the picture takes too much memory"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// Four pictures that each fit but not together: the skin is refused at the one that takes it
// beyond the budget, before any is decoded.
TEST_F(SkinLoading, PicturesBeyondTheBudgetTogetherRefuseTheSkin) {
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Large")));
  const SkinInUse before = SkinInUse::Now(clock_, window_);
  const std::wstring large = skins_.Add("Small");
  for (const char* file : {"dial.png", "hour.png", "minute.png", "second.png"})
    WriteFile(skins_.Folder(large) / file, image_bytes::Png(4096, 4096));

  SkinCheck refusal;
  EXPECT_FALSE(LoadSkin(clock_, large, &refusal));
  EXPECT_EQ(SkinInUse::Now(clock_, window_), before);
  EXPECT_EQ(refusal.refusal, PictureDoesNotDecode(1));
  EXPECT_EQ(refusal.pictureCost.fault, raster::PictureFault::OVER_BUDGET);
  EXPECT_GT(refusal.picturesBytes, raster::SKIN_PICTURES_BUDGET);
  EXPECT_LE(refusal.pictureCost.Total(), raster::SKIN_PICTURES_BUDGET);
  EXPECT_EQ(RefusalReason(refusal),
            L"hourNeedle/filename \"hour.png\": the pictures take too much memory together");
}

TEST_F(SkinLoading, MissingCentresGiveZero) {
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Large")));
  const std::string settings =
      Settings("dial.png", "hour.png", "minute.png", "second.png", /*centres=*/false);
  ASSERT_TRUE(LoadSkin(clock_, SkinWithSettings(settings.c_str())));
  EXPECT_EQ(Centres(clock_.CurrentSkin), (std::array<std::int32_t, 8>{}));
  EXPECT_EQ(clock_.CurrentSkin.dialWidth, 40);
}

TEST_F(SkinLoading, ReadOnlyImageFilesLoad) {
  const std::wstring name = skins_.Add("Small");
  for (const char* file : {"dial.png", "hour.png", "setting.xml"})
    fs::permissions(skins_.Folder(name) / file,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(LoadSkin(clock_, name));
  EXPECT_EQ(clock_.CurrentSkin.dialWidth, 40);
  EXPECT_EQ(platform::ImageWidth(*clock_.CurrentSkin.hourImage), 4u);
}

#ifdef _WIN32
TEST_F(SkinLoading, FileHeldOpenForWritingWithReadSharingLoads) {
  const std::wstring name = skins_.Add("Small");
  const std::wstring dial = SkinFolderPath(name) + L"dial.png";
  HANDLE writer =
      CreateFileW(dial.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const bool loaded = LoadSkin(clock_, name);
  CloseHandle(writer);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(clock_.CurrentSkin.dialWidth, 40);
}
#endif

// The reader hands over a whole skin and touches nothing: what LoadSkin then puts in use.
TEST_F(SkinLoading, ReadSkinGivesTheWholeSkinAndChangesNothing) {
  ASSERT_TRUE(LoadSkin(clock_, skins_.Add("Large")));
  const SkinInUse before = SkinInUse::Now(clock_, window_);

  const SkinReading good = ReadSkin(SkinFolderPath(skins_.Add("Small")));
  EXPECT_EQ(SkinInUse::Now(clock_, window_), before);
  ASSERT_TRUE(good.check.Passed());
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    ASSERT_TRUE(good.skin.Image(part)) << part;
    EXPECT_NE(good.skin.Image(part).get(), clock_.CurrentSkin.Image(part).get());
  }
  EXPECT_EQ(good.skin.dialWidth, 40);
  EXPECT_EQ(good.skin.dialHeight, 30);
  EXPECT_EQ(Centres(good.skin), SMALL_CENTRES);
  EXPECT_EQ(good.check.fileNames[3], L"second.png");

  const SkinReading bad = ReadSkin(SkinFolderPath(SkinWithSettings(MINUTE_FILE_MISSING.c_str())));
  EXPECT_EQ(SkinInUse::Now(clock_, window_), before);
  EXPECT_EQ(bad.check.refusal, SkinRefusal::MINUTE_FILE_DOES_NOT_OPEN);
  EXPECT_EQ(bad.check.fileName, L"nominute.png");
  EXPECT_EQ(bad.check.expression, L"/skin/minuteNeedle/filename");
  EXPECT_EQ(bad.check.path, bad.check.folderPath + L"nominute.png");
  EXPECT_FALSE(bad.skin.dialImage);
}

struct SwapCase {
  const char* label;
  bool replace;  // another dial renamed over it; else the dial deleted
};

class PicturesSwappedAfterTheCheck : public SkinLoading,
                                     public ::testing::WithParamInterface<SwapCase> {};

// Each picture is read from the very file its check opened, so a dial replaced or deleted once
// the checks are done (here while the reader hands on the settings) is not what the skin gets.
// Linux lets the swap happen; Windows refuses it, as the check holds the file without sharing its
// deletion. Either way the dial read is the one checked.
TEST_P(PicturesSwappedAfterTheCheck, StillReadTheFileChecked) {
  const SwapCase& c = GetParam();
  const fs::path dial = skins_.Folder(skins_.Add("Small")) / "dial.png";
  const fs::path other = dial.parent_path() / "other.png";
  fs::copy_file(FixtureSkin("Large") / "dial.png", other);
  std::error_code swapError;
  int looks = 0;
  const SkinReading reading = ReadSkin(WidePath(dial.parent_path()) + platform::PATH_SEPARATOR,
                                       [&](XmlDocument*, const SkinCheck& check) {
                                         ++looks;
                                         ASSERT_TRUE(check.Passed());
                                         if (c.replace)
                                           fs::rename(other, dial, swapError);
                                         else
                                           fs::remove(dial, swapError);
                                       });
  EXPECT_EQ(looks, 1);
  ASSERT_TRUE(reading.check.Passed()) << RefusalReason(reading.check);
  EXPECT_EQ(reading.skin.dialWidth, 40);
  EXPECT_EQ(reading.skin.dialHeight, 30);
#ifndef _WIN32
  ASSERT_FALSE(swapError) << swapError.message();
  // What the folder holds now is another picture, or none.
  EXPECT_EQ(platform::ImageWidth(*platform::LoadImageFile(platform::OpenedFile(WidePath(dial)))),
            c.replace ? 60u : 0u);
#else
  EXPECT_TRUE(swapError);
#endif
}

INSTANTIATE_TEST_SUITE_P(Swaps, PicturesSwappedAfterTheCheck,
                         ::testing::Values(SwapCase{"Replaced", true}, SwapCase{"Deleted", false}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// The reason names the element and the file as the author wrote them, whatever the refusal.
TEST(SkinRefusalReasons, NameWhatTheAuthorWrote) {
  struct {
    SkinRefusal refusal;
    const wchar_t* expression;
    const wchar_t* fileName;
    const wchar_t* reason;
  } cases[] = {
      {SkinRefusal::NONE, L"", L"", L""},
      {SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN, L"", L"", L"setting.xml does not open"},
      {SkinRefusal::SETTINGS_NOT_XML, L"", L"", L"setting.xml does not load as an XML document"},
      {SkinRefusal::HOUR_FILENAME_MISSING, L"/skin/hourNeedle/filename", L"",
       L"hourNeedle/filename: no such element"},
      {SkinRefusal::SECOND_FILE_DOES_NOT_OPEN, L"/skin/secondNeedle/filename", L"s s.png",
       L"secondNeedle/filename \"s s.png\": file does not open"},
      {SkinRefusal::DIAL_DOES_NOT_DECODE, L"/skin/dial/filename", L"d.tif",
       L"dial/filename \"d.tif\": the picture does not decode"},
      {SkinRefusal::READ_FAILED, L"", L"", L"the skin could not be read"},
  };
  for (const auto& c : cases) {
    SkinCheck check;
    check.refusal = c.refusal;
    check.expression = c.expression;
    check.fileName = c.fileName;
    EXPECT_EQ(RefusalReason(check), c.reason) << static_cast<int>(c.refusal);
  }
}

TEST(SkinFolderRules, PathsFollowTheProgramFolder) {
  const std::wstring folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), platform::PATH_SEPARATOR);
  EXPECT_EQ(platform::ModulePath().rfind(folder, 0), 0u);
  EXPECT_EQ(platform::ModulePath().find(platform::PATH_SEPARATOR, folder.size()),
            std::wstring::npos);
  const std::wstring sep(1, platform::PATH_SEPARATOR);
  EXPECT_EQ(SkinsFolder(), folder + L"Theme" + sep);
  EXPECT_EQ(SkinFolderPath(L"Classic"), folder + L"Theme" + sep + L"Classic" + sep);
  EXPECT_EQ(SettingsPath(SkinFolderPath(L"Classic")), SkinFolderPath(L"Classic") + L"setting.xml");
  EXPECT_EQ(ImagePath(L"F" + sep, L" ..x"), L"F" + sep + L" ..x");
}

TEST(SkinFolderRules, WhichEntriesAreSkins) {
  EXPECT_TRUE(IsSkinFolder({L"Classic", true}));
  EXPECT_TRUE(IsSkinFolder({L"a.b", true}));
  EXPECT_FALSE(IsSkinFolder({L".hidden", true}));
  EXPECT_FALSE(IsSkinFolder({L".", true}));
  EXPECT_FALSE(IsSkinFolder({L"..", true}));
  EXPECT_FALSE(IsSkinFolder({L"notes.txt", false}));
}

}  // namespace
