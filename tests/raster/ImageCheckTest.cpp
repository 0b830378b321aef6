#include "ImageBytes.h"
#include "SkinFiles.h"
#include "raster/ImageCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace image_bytes;

bool MayDecode(const std::string& bytes) {
  return raster::ImageBytesMayDecode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
}

TEST(PictureBound, SidesAndBytes) {
  EXPECT_TRUE(raster::PictureSizeAllowed(0, 0));
  EXPECT_TRUE(raster::PictureSizeAllowed(8192, 8192));  // exactly 256 MB
  EXPECT_TRUE(raster::PictureSizeAllowed(7680, 4320));
  EXPECT_FALSE(raster::PictureSizeAllowed(8192, 8193));
  EXPECT_FALSE(raster::PictureSizeAllowed(16384, 4096));
  EXPECT_FALSE(raster::PictureSizeAllowed(8193, 1));
  EXPECT_FALSE(raster::PictureSizeAllowed(1, 8193));
  EXPECT_FALSE(raster::PictureSizeAllowed(0xFFFFFFFFull, 0xFFFFFFFFull));
}

struct BytesCase {
  const char* label;
  std::string bytes;
  bool mayDecode;
};

class ImageBytesCheck : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ImageBytesCheck, Verdict) { EXPECT_EQ(MayDecode(GetParam().bytes), GetParam().mayDecode); }

const std::string SIGNATURE("\x89PNG\r\n\x1a\n", 8);

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBytesCheck,
    ::testing::Values(
        BytesCase{"PngWithinBound", Png(4096, 4096), true},
        BytesCase{"PngWithoutIend", PngHeader(8, 8) + PngChunk("IDAT", "zz"), true},
        BytesCase{"PngBytesAfterIend", Png(8, 8) + "abc", true},
        BytesCase{"PngTrailingPartialHeader", PngHeader(8, 8) + PngChunk("IDAT", "z") + "abc",
                  true},
        BytesCase{"PngChunkPastEnd",
                  PngHeader(8, 8) + PngChunk("tEXt", "abc", 0x3FFFFFFF) + PngChunk("IEND", ""),
                  false},
        BytesCase{"PngCutInLastChunk", PngHeader(8, 8) + PngChunk("IDAT", "zz").substr(0, 11),
                  false},
        BytesCase{"PngHugeDeclaredSize", Png(60000, 60000), false},
        BytesCase{"PngNoIdat", PngHeader(8, 8) + PngChunk("IEND", ""), false},
        BytesCase{
            "PngIhdrNotFirst",
            SIGNATURE + PngChunk("tEXt", "a") + PngHeader(8, 8).substr(8) + PngChunk("IDAT", "z"),
            false},
        BytesCase{"PngSignatureOnly", SIGNATURE, false},
        BytesCase{"BmpWithinBound", Bmp(100, -100), true},
        BytesCase{"BmpHuge", Bmp(60000, 60000), false},
        BytesCase{"BmpHugeTopDown", Bmp(20000, -20000), false},
        BytesCase{"BmpPixelsPastTheEnd", Bmp(4, 4, 0x7FFFFFF0), false},
        BytesCase{"BmpPixelsAtTheEnd", Bmp(4, 4, 14 + 40 + 64), false},
        BytesCase{"BmpShortHeader", std::string("BM\0\0", 4), true},
        BytesCase{"GifWithinBound", Gif(100, 100, 100, 100, true), true},
        BytesCase{"GifHugeScreen", Gif(65535, 65535, 1, 1, true), false},
        BytesCase{"GifHugeFrame", Gif(10, 10, 65535, 65535, true), false},
        BytesCase{"GifNoColourTable", Gif(1, 1, 1, 1, false), false},
        BytesCase{"JpegWithinBound", Jpeg(640, 480), true},
        BytesCase{"JpegHuge", Jpeg(60000, 60000), false},
        // Only the four formats go on to a decoder, whatever else the platform could read.
        BytesCase{"Empty", std::string(), false},
        BytesCase{"Text", std::string("not an image at all"), false},
        BytesCase{"Tiff", Tiff(8, 8), false},
        BytesCase{"PngSignatureAltered", "\x8AMNG" + Png(8, 8).substr(4), false}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// The size that turned a picture away, for its author: the first one beyond the bound, in each of
// the four formats; none for a picture refused for anything else.
TEST(ImageBytesCheck, NamesTheSizeBeyondTheBound) {
  const auto oversized = [](const std::string& bytes) {
    const auto size =
        raster::OversizedPicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return size ? std::to_string(size->width) + "x" + std::to_string(size->height) : "none";
  };
  EXPECT_EQ(oversized(Png(20000, 12)), "20000x12");
  EXPECT_EQ(oversized(Bmp(16384, -4097)), "16384x4097");
  EXPECT_EQ(oversized(Bmp(8193, 1)), "8193x1");
  EXPECT_EQ(oversized(Bmp(8192, 8192)), "none");
  EXPECT_EQ(oversized(Gif(10, 10, 65535, 3, true)), "65535x3");
  EXPECT_EQ(oversized(Jpeg(300, 20000)), "300x20000");
  EXPECT_EQ(oversized(Png(640, 480)), "none");
  EXPECT_EQ(oversized(PngHeader(8, 8) + PngChunk("IEND", "")), "none");
  EXPECT_EQ(oversized(Tiff(60000, 8)), "none");
}

// The check must refuse nothing a decoder draws correctly: every valid file of the corpora passes.
TEST(ImageBytesCheck, PassesEveryValidCorpusFile) {
  const char* folders[] = {"pngsuite/png",    "pngsuite/bmp",          "bmpsuite/g",
                           "libpng-testpngs", "libpng-testpngs/png-3", "bmpsuite/html"};
  int seen = 0;
  for (const char* folder : folders) {
    for (const auto& entry : fs::directory_iterator(Corpus(folder))) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || name[0] == 'x' || name.find(".md") != std::string::npos ||
          name == "LICENSE" || name.find("README") != std::string::npos)
        continue;
      ++seen;
      EXPECT_TRUE(MayDecode(ReadFile(entry.path()))) << entry.path();
    }
  }
  for (const char* name : {"hopper.png", "hopper.jpg", "hopper.gif", "hopper.bmp"}) {
    ++seen;
    EXPECT_TRUE(MayDecode(ReadFile(Corpus("pillow-broken") / name))) << name;
  }
  EXPECT_GT(seen, 400);
}

// Files that fault or balloon a decoder here, each kept from it by one exact rule.
TEST(ImageBytesCheck, RefusesTheHostileCorpusFiles) {
  const char* files[] = {"libpng-testpngs/crashers/huge_iTXt_chunk.png",
                         "libpng-testpngs/crashers/huge_tEXt_chunk.png",
                         "libpng-testpngs/crashers/huge_zTXt_chunk.png",
                         "libpng-testpngs/crashers/huge_sPLT_chunk.png",
                         "libpng-testpngs/crashers/huge_IDAT.png",
                         "libpng-testpngs/crashers/bad_iCCP.png",
                         "pillow-broken/truncated_end_chunk.png",
                         "pillow-broken/l2rgb_read.bmp",
                         "pillow-broken/no_palette.gif",
                         "pillow-broken/decompression_bomb.gif",
                         "bmpsuite/b/reallybig.bmp"};
  for (const char* file : files) EXPECT_FALSE(MayDecode(ReadFile(Corpus(file)))) << file;
}

}  // namespace
