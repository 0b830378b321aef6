#include "ImageBytes.h"
#include "PlatformSeam.h"
#include "SkinFiles.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "raster/ImageCheck.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch folder of this process's own beside the test executable.
class ImageFile : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeScratchFolder(); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path Write(const std::wstring& name, const std::string& bytes) {
    const fs::path path = folder_ / FsPath(name);
    WriteFile(path, bytes);
    return path;
  }
  fs::path folder_;
};

std::uint32_t PixelDrawn(const platform::Image& image, int x, int y) {
  const int width = static_cast<int>(platform::ImageWidth(image));
  const int height = static_cast<int>(platform::ImageHeight(image));
  platform::Surface surface(width, height);
  platform::FaceFrame frame;
  frame.Draw(image, 0, 0, width, height);
  surface.Paint(frame);
  return platform::PixelAt(surface, x, y);
}

bool DrawsNothing(const platform::Image& image) {
  platform::Surface surface(8, 8);
  platform::FaceFrame frame;
  frame.Draw(image, 0, 0, 8, 8);
  surface.Paint(frame);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (platform::PixelAt(surface, x, y) != 0) return false;
  return true;
}

struct FormatCase {
  const char* file;
  const wchar_t* savedAs;  // the name it is copied to: content decides, not the extension
};

class ImageFormats : public ImageFile, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ImageFormats, DecodeByContent) {
  const fs::path path =
      Write(GetParam().savedAs, ReadFile(Corpus("pillow-broken") / GetParam().file));
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(path)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(platform::ImageWidth(*image), 128u);
  EXPECT_EQ(platform::ImageHeight(*image), 128u);
  EXPECT_EQ(PixelDrawn(*image, 64, 64) >> 24, 0xFFu);  // the reference picture is opaque
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageFormats,
    ::testing::Values(FormatCase{"hopper.png", L"a.png"}, FormatCase{"hopper.jpg", L"b.jpg"},
                      FormatCase{"hopper.gif", L"c.gif"}, FormatCase{"hopper.bmp", L"d.bmp"},
                      FormatCase{"hopper.png", L"e.bmp"}, FormatCase{"hopper.jpg", L"f.png"},
                      FormatCase{"hopper.gif", L"g"}),
    [](const auto& testCase) { return "Case" + std::to_string(testCase.index); });

TEST_F(ImageFile, AlphaSurvivesAsPremultiplied) {
  // Half-transparent red, saved as a PNG by the platform's own writer, then read back.
  const std::vector<std::uint32_t> pixels(4 * 4, 0x80800000);
  platform::Surface source(4, 4);
  const platform::ImagePtr half = platform::MakeImage(4, 4, pixels.data());
  platform::FaceFrame frame;
  frame.Draw(*half, 0, 0, 4, 4);
  source.Paint(frame);
  const fs::path path = folder_ / "half.png";
  ASSERT_TRUE(source.SavePng(WidePath(path)));
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(path)));
  const std::uint32_t pixel = PixelDrawn(*image, 2, 2);
  EXPECT_NEAR(static_cast<int>(pixel >> 24), 0x80, 2);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x80, 2);
  EXPECT_EQ(pixel & 0xFFFF, 0u);
}

TEST_F(ImageFile, NonAsciiPath) {
  const fs::path path = Write(
      L"\x0426\x0438\x0444\x0435\x0440\x0431\x043B\x0430\x0442 "
      L"\U0001F550.png",
      ReadFile(FixtureSkin("Small") / "dial.png"));
  ASSERT_TRUE(fs::exists(path));
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(path)));
  EXPECT_EQ(platform::ImageWidth(*image), 40u);
  EXPECT_EQ(platform::ImageHeight(*image), 30u);
}

TEST_F(ImageFile, ReadOnlyFileLoads) {
  const fs::path path = Write(L"ro.png", ReadFile(FixtureSkin("Small") / "hour.png"));
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(path)));
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(platform::ImageWidth(*image), 4u);
}

// The picture lives on in memory: the file may go while the image is in use.
TEST_F(ImageFile, DrawsAfterItsFileIsDeleted) {
  const fs::path path = Write(L"gone.png", ReadFile(FixtureSkin("Small") / "hour.png"));
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(path)));
  fs::remove(path);
  EXPECT_EQ(PixelDrawn(*image, 2, 5), 0xFFFF0000u);
}

using namespace image_bytes;

struct NoPictureCase {
  const char* label;
  std::string bytes;
};

class ImagesWithoutPicture : public ImageFile,
                             public ::testing::WithParamInterface<NoPictureCase> {};

TEST_P(ImagesWithoutPicture, ReadZeroAndDrawNothing) {
  const fs::path path = Write(L"bad.png", GetParam().bytes);
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(path)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(platform::ImageWidth(*image), 0u);
  EXPECT_EQ(platform::ImageHeight(*image), 0u);
  EXPECT_TRUE(DrawsNothing(*image));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImagesWithoutPicture,
    ::testing::Values(
        NoPictureCase{"PngDeclaring60000Square", Png(60000, 60000)},
        NoPictureCase{"BmpDeclaring60000Square", Bmp(60000, 60000)},
        NoPictureCase{"BmpPixelsPastTheEnd", Bmp(10, 10, 0x7FFFFFF0)},
        NoPictureCase{"GifFrame65535Square", Gif(16, 16, 65535, 65535, true)},
        NoPictureCase{"JpegDeclaring60000Square", Jpeg(60000, 60000)},
        NoPictureCase{"CutOffPng", ReadFile(FixtureSkin("Small") / "dial.png").substr(0, 60)},
        NoPictureCase{"GifWithoutColourTable", ReadFile(Corpus("pillow-broken/no_palette.gif"))}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// Files in the formats a skin's pictures may not be in: none gets as far as a decoder, on either
// platform, and the skin checker names what each one is.
struct ForeignCase {
  const char* label;
  std::string bytes;
  const char* name;  // null: nothing the checker can name
};

void PrintTo(const ForeignCase& foreign, std::ostream* out) { *out << foreign.label; }

class ForeignFormats : public ImageFile, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFormats, HaveNoPictureAndAName) {
  const std::string& bytes = GetParam().bytes;
  const platform::ImagePtr image =
      platform::LoadImageFile(platform::OpenedFile(WidePath(Write(L"dial.png", bytes))));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(platform::ImageWidth(*image), 0u);
  EXPECT_EQ(platform::ImageHeight(*image), 0u);
  EXPECT_TRUE(DrawsNothing(*image));
  const char* name =
      raster::ForeignFormatOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_STREQ(name, GetParam().name);
}

const std::string PNG_FILE = ReadFile(FixtureSkin("Small") / "dial.png");

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFormats,
    ::testing::Values(
        // Whole files, each of which a decoder here reads when it is let through (Qt: TIFF, the
        // icons, WebP, MNG, the Netpbm and X formats, WBMP; GDI+: TIFF, ICO, EMF, WMF).
        ForeignCase{"Tiff", Tiff(4, 4), "a TIFF image"},
        ForeignCase{"Icon", Ico(PNG_FILE, 1), "an ICO icon"},
        ForeignCase{"Cursor", Ico(PNG_FILE, 2), "a CUR cursor"},
        ForeignCase{"AppleIcon", Icns(PNG_FILE), "an ICNS icon"},
        ForeignCase{"Emf", Emf(), "an EMF metafile"},
        ForeignCase{"PlaceableWmf", Wmf(), "a WMF metafile"},
        ForeignCase{"PlainWmf", Wmf().substr(22), "a WMF metafile"},
        ForeignCase{"WebP", WebP(8, 8), "a WebP image"},
        ForeignCase{"Mng", Mng(PNG_FILE), "an MNG animation"},
        ForeignCase{"Ppm", "P6\n2 2\n255\n" + std::string(12, '\x7f'), "a PPM image"},
        ForeignCase{"AsciiPbm", "P1\n2 2\n0 1\n1 0\n", "a PBM image"},
        ForeignCase{"Xbm",
                    "#define d_width 8\n#define d_height 1\nstatic char d_bits[] = {0x55};\n",
                    "an XBM image"},
        ForeignCase{"Xpm",
                    "/* XPM */\nstatic char *d[] = {\"2 1 1 1\", \"a c #FF0000\", \"aa\"};\n",
                    "an XPM image"},
        ForeignCase{"Wbmp", Wbmp(8, 2), nullptr},
        ForeignCase{"Svg",
                    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a dial -->\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                    "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>\n",
                    "an SVG drawing"},
        ForeignCase{"Text", "This is a text file, not a picture.\n", "plain text"},
        // Only the first bytes, enough to be named.
        ForeignCase{"BigTiff", std::string("MM\0+\0\x08\0\0", 8), "a TIFF image"},
        ForeignCase{"Jng", std::string("\x8BJNG\r\n\x1A\n", 8) + PNG_FILE.substr(8), "a JNG image"},
        ForeignCase{"Psd", std::string("8BPS\0\x01\0\0\0\0\0\0\0\x03", 14), "a PSD document"},
        ForeignCase{"Heif",
                    std::string("\0\0\0\x18"
                                "ftypheic\0\0\0\0mif1heic",
                                24),
                    "a HEIF image"},
        ForeignCase{"Avif",
                    std::string("\0\0\0\x1C"
                                "ftypavif\0\0\0\0avifmif1miaf",
                                28),
                    "an AVIF image"},
        ForeignCase{"Jpeg2000",
                    std::string("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
                                "ftypjp2 ",
                                24),
                    "a JPEG 2000 image"},
        ForeignCase{"Binary", std::string("\x01\x02\x03\0\xFE", 5), nullptr},
        ForeignCase{"Empty", "", nullptr}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(ImageFile, MissingOrVanishedFileHasNoPicture) {
  EXPECT_EQ(platform::ImageWidth(
                *platform::LoadImageFile(platform::OpenedFile(WidePath(folder_ / "none.png")))),
            0u);

  const fs::path path = Write(L"brief.png", ReadFile(FixtureSkin("Small") / "dial.png"));
  ASSERT_TRUE(platform::FileExists(WidePath(path)));
  fs::remove(path);
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(path)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(platform::ImageHeight(*image), 0u);
  EXPECT_TRUE(DrawsNothing(*image));
}

TEST_F(ImageFile, FolderHasNoPicture) {
  const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(folder_)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(platform::ImageWidth(*image), 0u);
}

}  // namespace
