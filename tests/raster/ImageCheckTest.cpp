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

raster::PictureCost Cost(const std::string& bytes) {
  return raster::CostOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Described(const raster::PictureCost& cost) {
  switch (cost.fault) {
    case raster::PictureFault::NONE: return "none";
    case raster::PictureFault::TOO_LARGE:
      return "large " + std::to_string(cost.width) + "x" + std::to_string(cost.height);
    case raster::PictureFault::TOO_MANY_SCANS: return "scans " + std::to_string(cost.count);
    case raster::PictureFault::TOO_MANY_SEGMENTS: return "segments " + std::to_string(cost.count);
    case raster::PictureFault::OVER_BUDGET: return "budget";
    case raster::PictureFault::UNKNOWN_FORMAT: return "format";
    case raster::PictureFault::CANNOT_DECODE: return "structure";
  }
  return "?";
}

// What turned a picture away, for its author: the first size beyond the bound in each of the four
// formats, the count past a limit, and the budget; the limits themselves still pass.
TEST(ImageBytesCheck, NamesWhatTurnsAPictureAway) {
  const std::string gifFrame = std::string("\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
  const std::string gifHead = Gif(16, 16, 1, 1, true);
  const auto gifWithFrames = [&](int frames) {
    return gifHead.substr(0, gifHead.size() - 1) + Repeated(gifFrame, frames - 1) + "\x3b";
  };
  const auto pngWithChunks = [](int chunks) {
    return PngHeader(8, 8) + Repeated(PngChunk("tEXt", "k\0v"), chunks - 2) +
           PngChunk("IDAT", "zz") + PngChunk("IEND", "");
  };
  // Comments of one byte each, and the JFIF and frame segments of Jpeg().
  const std::string comment("\xff\xfe\0\x03!", 5);
  const auto jpegWithSegments = [&](int segments) {
    return "\xff\xd8" + Repeated(comment, segments - 2) + Jpeg(8, 8).substr(2);
  };
  const struct {
    const char* label;
    std::string bytes;
    const char* described;
  } cases[] = {
      {"PngWide", Png(20000, 12), "large 20000x12"},
      {"BmpTallTopDown", Bmp(16384, -4097), "large 16384x4097"},
      {"BmpOneTooWide", Bmp(8193, 1), "large 8193x1"},
      {"GifFrame", Gif(10, 10, 65535, 3, true), "large 65535x3"},
      {"JpegTall", Jpeg(300, 20000), "large 300x20000"},
      {"PngChunksAtTheLimit", pngWithChunks(256), "none"},
      {"PngChunksPastIt", pngWithChunks(257), "segments 257"},
      {"PngChunksAfterThePixels",
       PngHeader(8, 8) + PngChunk("IDAT", "zz") + Repeated(PngChunk("tEXt", "k\0v"), 300) +
           PngChunk("IEND", ""),
       "segments 257"},
      {"GifBlocksAtTheLimit", gifWithFrames(256), "none"},
      {"GifBlocksPastIt", gifWithFrames(257), "segments 257"},
      {"JpegSegmentsAtTheLimit", jpegWithSegments(256), "none"},
      {"JpegSegmentsPastIt", jpegWithSegments(257), "segments 257"},
      {"JpegScansAtTheLimit", JpegScans(64, 64, 1, true, 100), "none"},
      {"JpegScansPastIt", JpegScans(64, 64, 1, true, 101), "scans 101"},
      // Within every side, but with each decoder's own copies beyond what a skin may take.
      {"BmpAtTheSides", Bmp(8192, 8192), "budget"},
      {"PngAtTheSides", Png(8192, 8192), "budget"},
      {"Png", Png(640, 480), "none"},
      {"PngWithoutPixels", PngHeader(8, 8) + PngChunk("IEND", ""), "structure"},
      {"Tiff", Tiff(60000, 8), "format"},
  };
  for (const auto& c : cases) EXPECT_EQ(Described(Cost(c.bytes)), c.described) << c.label;
}

// What a decoder needs beside the picture counts: a progressive or several-scan JPEG keeps the
// whole picture's coefficients until its last scan, and a 16-bit PNG is decoded at 8 bytes a
// pixel first. The same picture without them fits.
TEST(ImageBytesCheck, CountsWhatTheDecoderKeepsBesideThePicture) {
  EXPECT_EQ(Described(Cost(JpegScans(4096, 4096, 3, false, 1))), "none");
  EXPECT_EQ(Described(Cost(JpegScans(4096, 4096, 3, true, 10))), "budget");
  EXPECT_EQ(Described(Cost(JpegScans(4096, 4096, 3, false, 3))), "budget");
  EXPECT_GT(Cost(JpegScans(2048, 2048, 3, true, 10)).workBytes,
            Cost(JpegScans(2048, 2048, 3, false, 1)).workBytes + 3ull * 2048 * 2048 * 2 - 1);
  const std::string idat = PngChunk("IDAT", "zz") + PngChunk("IEND", "");
  EXPECT_EQ(Described(Cost(PngHeader(4096, 4096, 8) + idat)), "none");
  EXPECT_EQ(Described(Cost(PngHeader(4096, 4096, 16) + idat)), "budget");
  // A GIF's every frame is unpacked by the Windows decoder: their pixels count.
  const std::string gif = Gif(4096, 4096, 4096, 4096, true);
  EXPECT_EQ(Cost(gif).workBytes, 4096ull * 4096 * 5);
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
