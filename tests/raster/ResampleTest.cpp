// Drawing a turned picture: where its pixels land and how they blend, that a face drawn in parts
// equals one drawn whole whatever the parts, and that a map with no sound inverse draws nothing.

#include "raster/Resample.h"

#include "ResampleSeam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using raster::FaceToPictureMap;
using raster::PixelRect;

constexpr double PI = 3.14159265358979323846;

struct Pixels {
  int width, height;
  std::vector<std::uint32_t> data;
  Pixels(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), data(static_cast<std::size_t>(w) * h, fill) {}
  raster::PixelRows Rows() { return {data.data(), width, height, width}; }
  raster::PictureRows Picture() const { return {data.data(), width, height, width}; }
  std::uint32_t At(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }
};

// A needle-like picture: opaque in the middle columns, soft at its sides, a colour per row.
Pixels Needle(int width, int height) {
  Pixels p(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int edge = std::min(x, width - 1 - x);
      const std::uint32_t a = edge >= 2 ? 255 : 80 + 80 * edge;
      const std::uint32_t r = a * (y * 7 % 256) / 255, g = a * 40 / 255,
                          b = a * (255 - y % 256) / 255;
      p.data[static_cast<std::size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return p;
}

// Mostly transparent, as needles are: a thin shaft, a hub and a lone pixel in a wide picture
// (29 x 67).
Pixels Sparse(int width, int height) {
  Pixels p(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool shaft = x >= width / 2 - 1 && x <= width / 2 + 1;
      // Each starting on a block's first row or column, so only the marks the blocks above and
      // to the left take from them let a point there be drawn.
      const bool hub = y >= 7 * raster::PICTURE_BLOCK && y < height - 3 && x >= 3 && x < width - 3;
      const bool lone = x == 3 * raster::PICTURE_BLOCK && y == 2 * raster::PICTURE_BLOCK;
      if (shaft || hub || lone) {
        p.data[static_cast<std::size_t>(y) * width + x] =
            (x + y) % 3 == 0 ? 0x80402010u : 0xFFC08040u;
      }
    }
  }
  return p;
}

// The map of a picture turned by `degrees` about its pivot (px, py), the pivot put on (cx, cy).
raster::FaceToPictureMap Turned(double degrees, double px, double py, double cx, double cy) {
  const double a = degrees * PI / 180, cs = std::cos(a), sn = std::sin(a);
  // Face (x, y) back to the picture: turn (x - cx, y - cy) by -a, then add the pivot.
  return {cs, -sn, sn, cs, px - cs * cx - sn * cy, py + sn * cx - cs * cy};
}

// The path a processor with vector instructions takes, or the plain one.
bool DrawOn(bool vectors, const raster::PixelRows& face, const raster::PictureRows& picture,
            const raster::FaceToPictureMap& map, const raster::PixelRect* area, std::size_t count,
            bool copy) {
  return vectors ? raster::DrawResampled(face, picture, map, area, count, copy)
                 : raster::DrawResampledPlain(face, picture, map, area, count, copy);
}

// A dial of one colour with the picture drawn over it, into `area`.
Pixels Draw(const Pixels& picture, const raster::FaceToPictureMap& map,
            const std::vector<raster::PixelRect>& area, bool copy, bool vectors = true) {
  Pixels face(97, 83, 0xFF336699u);
  EXPECT_TRUE(DrawOn(vectors, face.Rows(), picture.Picture(), map, area.data(), area.size(), copy));
  return face;
}

TEST(Resample, AFaceDrawnInPartsEqualsOneDrawnWhole) {
  const Pixels needle = Needle(13, 61);
  const std::vector<raster::PixelRect> whole = {{0, 0, 97, 83}};
  // Cuts of every kind: single columns and rows, runs shorter and longer than a vector of
  // pixels, odd offsets, a band split at every column.
  std::vector<raster::PixelRect> columns, bands, odd;
  for (int x = 0; x < 97; ++x) columns.push_back({x, 0, x + 1, 83});
  for (int y = 0; y < 83; y += 5) {
    for (int x = 0; x < 97;) {
      const int w = 1 + (x * 7 + y) % 19;
      bands.push_back({x, y, std::min(97, x + w), std::min(83, y + 5)});
      x += w;
    }
  }
  for (int y = 0; y < 83; y += 16) {
    odd.push_back({0, y, 9, std::min(83, y + 16)});
    odd.push_back({9, y, 46, std::min(83, y + 16)});
    odd.push_back({46, y, 97, std::min(83, y + 16)});
  }
  for (const double degrees : {0.0, 6.0, 45.0, 90.0, 133.7, 180.0, 271.0, 354.0}) {
    for (const bool copy : {false, true}) {
      SCOPED_TRACE(::testing::Message() << degrees << (copy ? " copy" : " over"));
      const raster::FaceToPictureMap map = Turned(degrees, 6.5, 50, 48.3, 41.7);
      const Pixels expected = Draw(needle, map, whole, copy);
      // The plain path gives what the vector path gives, pixel for pixel.
      const Pixels plain = Draw(needle, map, whole, copy, false);
      for (std::size_t i = 0; i < plain.data.size(); ++i) {
        ASSERT_EQ(plain.data[i], expected.data[i]) << "plain, at " << i % 97 << ',' << i / 97;
      }
      for (const auto* cut : {&columns, &bands, &odd}) {
        const Pixels parts = Draw(needle, map, *cut, copy);
        for (std::size_t i = 0; i < parts.data.size(); ++i) {
          ASSERT_EQ(parts.data[i], expected.data[i]) << "at " << i % 97 << ',' << i / 97;
        }
      }
    }
  }
}

// Pictures too thin for pairs of taps, and the smallest with them, at their edges throughout.
TEST(Resample, ThinPicturesDrawAsThePlainPathDoes) {
  const std::vector<raster::PixelRect> whole = {{0, 0, 97, 83}};
  for (const auto& [width, height] : {std::pair{1, 23}, {23, 1}, {1, 1}, {2, 2}, {2, 31}}) {
    const Pixels picture = Needle(width, height);
    for (const double degrees : {0.0, 17.0, 45.0, 90.0, 200.0}) {
      for (const bool copy : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << width << 'x' << height << ' ' << degrees << (copy ? " copy" : " over"));
        const raster::FaceToPictureMap map = Turned(degrees, width / 2.0, height / 2.0, 48.3, 41.7);
        const Pixels plain = Draw(picture, map, whole, copy, false);
        const Pixels wide = Draw(picture, map, whole, copy);
        ASSERT_EQ(plain.data, wide.data);
        EXPECT_NE(plain.data, Pixels(97, 83, 0xFF336699u).data);
      }
    }
  }
}

TEST(Resample, PassingOverTransparentBlocksChangesNoPixel) {
  Pixels sparse = Sparse(29, 67);
  const std::vector<std::int32_t> blocks = raster::OccupiedBlocks(sparse.Picture());
  raster::PictureRows marked = sparse.Picture();
  marked.blocks = blocks.data();
  EXPECT_EQ(blocks.size(), std::size_t{4 * 9});
  EXPECT_EQ(blocks[4 * 4 + 3], 0);  // a block of nothing but transparent pixels, far from any
  const std::vector<raster::PixelRect> whole = {{0, 0, 97, 83}};
  // Drawn at its size, and shrunk so that eight face pixels reach across many blocks.
  for (const double shrink : {1.0, 3.0}) {
    for (double degrees = 0; degrees < 360; degrees += 17.5) {
      for (const bool copy : {false, true}) {
        SCOPED_TRACE(::testing::Message() << degrees << (copy ? " copy" : " over") << shrink);
        raster::FaceToPictureMap map = Turned(degrees, 14.5, 55, 48.3, 41.7);
        for (double* k : {&map.a, &map.b, &map.c, &map.d}) *k *= shrink;
        map.e = 14.5 - (map.a * 48.3 + map.c * 41.7);
        map.f = 55 - (map.b * 48.3 + map.d * 41.7);
        // Each pixel looked at on its own, without the marks, is what every way must give.
        Pixels plain(97, 83, 0xFF336699u);
        raster::DrawResampledPlain(plain.Rows(), sparse.Picture(), map, whole.data(), 1, copy);
        for (const bool vectors : {true, false}) {
          for (const raster::PictureRows& picture : {sparse.Picture(), marked}) {
            Pixels drawn(97, 83, 0xFF336699u);
            DrawOn(vectors, drawn.Rows(), picture, map, whole.data(), 1, copy);
            ASSERT_EQ(plain.data, drawn.data)
                << (vectors ? "vectors" : "plain") << (picture.blocks ? ", marked" : "");
          }
        }
      }
    }
  }
}

TEST(Resample, PixelsLandWhereTheMapPutsThemAndBlendOver) {
  const Pixels needle = Needle(13, 61);
  const std::vector<raster::PixelRect> whole = {{0, 0, 97, 83}};
  // Untransformed at a whole-pixel offset: each pixel as it is, blended over the dial.
  const Pixels shifted = Draw(needle, {1, 0, 0, 1, -20, -10}, whole, false);
  EXPECT_EQ(shifted.At(20 + 6, 10 + 30), needle.At(6, 30));  // opaque: the picture's own
  EXPECT_EQ(shifted.At(19, 40), 0xFF336699u);                // beside it: the dial
  const std::uint32_t soft = shifted.At(20, 10);             // a soft edge: between the two
  EXPECT_EQ(soft >> 24, 0xFFu);
  EXPECT_NE(soft, needle.At(0, 0));
  EXPECT_NE(soft, 0xFF336699u);
  // Copied, the dial is gone outside the picture; a half-pixel step averages neighbours.
  const Pixels copied = Draw(needle, {1, 0, 0, 1, -20, -10}, whole, true);
  EXPECT_EQ(copied.At(19, 40), 0u);
  EXPECT_EQ(copied.At(26, 40), needle.At(6, 30));
  const Pixels half = Draw(needle, {1, 0, 0, 1, -20, -9.5}, whole, true);
  const auto channel = [](std::uint32_t p, int shift) {
    return static_cast<int>(p >> shift & 0xFF);
  };
  const std::uint32_t mid = half.At(26, 40), above = needle.At(6, 30), below = needle.At(6, 31);
  for (const int shift : {0, 8, 16, 24}) {
    EXPECT_NEAR(channel(mid, shift), (channel(above, shift) + channel(below, shift)) / 2.0, 1.0);
  }
  // Turned a quarter clockwise about its pivot, the needle's tip (row 0) points to three o'clock.
  const Pixels turned = Draw(needle, Turned(90, 6.5, 50, 48, 41), whole, false);
  EXPECT_EQ(turned.At(48 + 45, 41) >> 24, 0xFFu);
  EXPECT_NE(turned.At(48 + 45, 41), 0xFF336699u);
  EXPECT_EQ(turned.At(48 - 20, 41), 0xFF336699u);
  EXPECT_EQ(turned.At(48, 41 - 20), 0xFF336699u);
}

TEST(Resample, AMapWithNoSoundInverseDrawsNothing) {
  const Pixels needle = Needle(13, 61);
  const std::vector<raster::PixelRect> whole = {{0, 0, 97, 83}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const raster::FaceToPictureMap& map :
       {raster::FaceToPictureMap{nan, 0, 0, 1, 0, 0}, raster::FaceToPictureMap{1, 0, 0, 1, inf, 0},
        raster::FaceToPictureMap{1e9, 0, 0, 1e9, 0, 0},
        raster::FaceToPictureMap{1, 0, 0, 1, -1e12, 0}}) {
    Pixels face(97, 83, 0xFF336699u);
    EXPECT_FALSE(raster::DrawResampled(face.Rows(), needle.Picture(), map, whole.data(),
                                       whole.size(), true));
    EXPECT_EQ(face.data, std::vector<std::uint32_t>(97 * 83, 0xFF336699u));
  }
  // Rectangles reaching past the face are cut to it; a far-off picture leaves the dial be.
  const std::vector<raster::PixelRect> beyond = {{-50, -50, 500, 500}};
  const Pixels far = Draw(needle, {1, 0, 0, 1, 5000, 5000}, beyond, false);
  EXPECT_EQ(far.data, std::vector<std::uint32_t>(97 * 83, 0xFF336699u));
}

}  // namespace
