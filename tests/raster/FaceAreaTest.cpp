// Which pixels a redraw must cover between two faces: every pixel a moved picture reaches, before
// and after, in tight bands that follow a slanted needle, and its own outline, rather than its
// bounding box.

#include "raster/FaceArea.h"
#include "PlatformSeam.h"
#include "platform/Image.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"
#include "NeedleShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using raster::FaceQuad;
using raster::PixelRect;
using raster::PlacedDraw;

constexpr double PI = 3.14159265358979323846;

// The area as the platform's drawing reaches.
std::vector<raster::PixelRect> AreaOf(const std::vector<raster::PlacedDraw>& before,
                                      const std::vector<raster::PlacedDraw>& after, int width,
                                      int height) {
  return raster::ChangedArea(before, after, width, height, platform::DrawReach());
}

raster::PlacedDraw Dial(int side) {
  return {
      1, {{{0, 0}, {double(side), 0}, {double(side), double(side)}, {0, double(side)}}}, nullptr};
}

// A needle `width` wide and `length` long pointing from (cx, cy) at `degrees` clockwise from
// twelve, its foot `tail` pixels behind the centre.
raster::PlacedDraw Needle(std::int64_t key, double degrees, double cx, double cy, double width,
                          double length, double tail = 5) {
  const double a = degrees * PI / 180;
  const double ux = std::sin(a), uy = -std::cos(a);  // along the needle
  const double vx = -uy, vy = ux;                    // across it
  const auto at = [&](double along, double across) {
    return raster::FacePoint{cx + ux * along + vx * across, cy + uy * along + vy * across};
  };
  return {key,
          {{at(-tail, -width / 2), at(length - tail, -width / 2), at(length - tail, width / 2),
            at(-tail, width / 2)}},
          nullptr};
}

bool Covers(const std::vector<raster::PixelRect>& area, int x, int y) {
  for (const raster::PixelRect& r : area) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

long long Pixels(const std::vector<raster::PixelRect>& area) {
  long long n = 0;
  for (const raster::PixelRect& r : area)
    n += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  return n;
}

// Every pixel that bilinear resampling can give a share of the needle is in the area: those whose
// centre lies less than half a pixel outside the needle's rectangle, measured along its own axes.
void ExpectCoversNeedle(const std::vector<raster::PixelRect>& area,
                        const raster::PlacedDraw& needle, int side) {
  std::vector<bool> covered(static_cast<std::size_t>(side) * side, false);
  for (const raster::PixelRect& r : area) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) covered[static_cast<std::size_t>(y) * side + x] = true;
    }
  }
  const raster::FacePoint* c = needle.quad.corners;
  const double ax = c[1].x - c[0].x, ay = c[1].y - c[0].y;
  const double bx = c[3].x - c[0].x, by = c[3].y - c[0].y;
  const double along = std::hypot(ax, ay), across = std::hypot(bx, by);
  double left = side, right = 0, top = side, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    left = std::min(left, c[i].x);
    right = std::max(right, c[i].x);
    top = std::min(top, c[i].y);
    bottom = std::max(bottom, c[i].y);
  }
  int checked = 0;
  for (int y = std::max(0, int(top) - 2); y < std::min(side, int(bottom) + 3); ++y) {
    for (int x = std::max(0, int(left) - 2); x < std::min(side, int(right) + 3); ++x) {
      const double px = x + 0.5 - c[0].x, py = y + 0.5 - c[0].y;
      const double s = (px * ax + py * ay) / along, t = (px * bx + py * by) / across;
      if (s <= -0.5 || s >= along + 0.5 || t <= -0.5 || t >= across + 0.5) continue;
      ++checked;
      ASSERT_TRUE(covered[static_cast<std::size_t>(y) * side + x]) << x << ',' << y;
    }
  }
  EXPECT_GT(checked, 0);
}

// Bands top to bottom, rectangles within a band left to right and apart, all within the face:
// the order a region or an X shape takes as it is.
void ExpectBanded(const std::vector<raster::PixelRect>& area, int side) {
  for (std::size_t i = 0; i < area.size(); ++i) {
    const raster::PixelRect& r = area[i];
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= side && r.bottom <= side);
    EXPECT_TRUE(r.left < r.right && r.top < r.bottom);
    if (i == 0) continue;
    const raster::PixelRect& p = area[i - 1];
    if (p.top == r.top) {
      EXPECT_EQ(p.bottom, r.bottom);
      EXPECT_LT(p.right, r.left) << "touching rectangles of one band are one";
    } else {
      EXPECT_LE(p.bottom, r.top);
    }
  }
}

TEST(FaceArea, AMovedNeedleBeforeAndAfterAndNothingElse) {
  const std::vector<raster::PlacedDraw> before = {Dial(200), Needle(2, 300, 100, 100, 4, 80),
                                                  Needle(3, 90, 100, 100, 4, 80)};
  EXPECT_TRUE(AreaOf(before, before, 200, 200).empty());

  std::vector<raster::PlacedDraw> after = before;
  after[2] = Needle(3, 96, 100, 100, 4, 80);
  const std::vector<raster::PixelRect> area = AreaOf(before, after, 200, 200);
  ExpectBanded(area, 200);
  ExpectCoversNeedle(area, before[2], 200);
  ExpectCoversNeedle(area, after[2], 200);
  EXPECT_FALSE(Covers(area, 40, 100));   // nine o'clock: untouched
  EXPECT_FALSE(Covers(area, 100, 20));   // twelve: the unmoved needle
  EXPECT_FALSE(Covers(area, 100, 130));  // below the centre, far from both

  // The same pixels under another key is a change (a new skin of the same size); so is a needle
  // no longer drawn, and one drawn anew.
  std::vector<raster::PlacedDraw> repainted = before;
  repainted[1].key = 4;
  EXPECT_TRUE(Covers(AreaOf(before, repainted, 200, 200), 50, 70));
  const std::vector<raster::PlacedDraw> fewer(before.begin(), before.begin() + 2);
  EXPECT_TRUE(Covers(AreaOf(before, fewer, 200, 200), 170, 100));
  EXPECT_TRUE(Covers(AreaOf(fewer, before, 200, 200), 170, 100));
}

TEST(FaceArea, ADiagonalNeedleCostsItsFootprintNotItsBoundingBox) {
  constexpr int SIDE = 1920;
  for (const double degrees : {0.0, 7.0, 45.0, 89.5, 90.0, 133.0, 181.0, 270.0, 314.0}) {
    SCOPED_TRACE(degrees);
    const std::vector<raster::PlacedDraw> before = {Dial(SIDE),
                                                    Needle(2, degrees, 960, 960, 8, 900)};
    const std::vector<raster::PlacedDraw> after = {Dial(SIDE),
                                                   Needle(2, degrees + 6, 960, 960, 8, 900)};
    const std::vector<raster::PixelRect> area = AreaOf(before, after, SIDE, SIDE);
    ExpectBanded(area, SIDE);
    ExpectCoversNeedle(area, before[1], SIDE);
    ExpectCoversNeedle(area, after[1], SIDE);
    // Two needles of 8 x 900 and the wedge between them (6 degrees at up to 900 px), with a band's
    // slant at each edge: far below the quarter of the window their bounding box can be.
    const double wedge = 900.0 * 900.0 * (6 * PI / 180) / 2;
    EXPECT_LT(Pixels(area), wedge + 2 * 8 * 900 + 2 * 900 * (raster::FACE_BAND_ROWS + 4));
  }
  // Two needles far apart are two rectangles in the bands they share, not one across the gap.
  const std::vector<raster::PlacedDraw> before = {Dial(SIDE), Needle(2, 85, 960, 960, 8, 900),
                                                  Needle(3, 275, 960, 960, 8, 900)};
  const std::vector<raster::PlacedDraw> after = {Dial(SIDE), Needle(2, 95, 960, 960, 8, 900),
                                                 Needle(3, 265, 960, 960, 8, 900)};
  const std::vector<raster::PixelRect> area = AreaOf(before, after, SIDE, SIDE);
  for (const raster::PlacedDraw& needle : {before[1], before[2], after[1], after[2]}) {
    const raster::FacePoint* c = needle.quad.corners;
    EXPECT_TRUE(Covers(area, int((c[1].x + c[2].x) / 2), int((c[1].y + c[2].y) / 2)));
  }
  // Between the needles on either side of the centre, in the bands their tips share.
  EXPECT_FALSE(Covers(area, 960 + 800, 960));
  EXPECT_FALSE(Covers(area, 960 - 800, 960));
  EXPECT_FALSE(Covers(area, 960, 900));
}

TEST(FaceArea, FootprintsOffTheFaceOrNotANumberCoverNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<raster::PlacedDraw> before = {Dial(100), Needle(2, 0, 100, 100, 4, 40)};
  struct Case {
    const char* name;
    raster::PlacedDraw moved;
  } cases[] = {
      {"beside the face", Needle(2, 0, 300, 50, 4, 40)},
      {"above it", Needle(2, 0, 50, -100, 4, 40)},
      {"not a number", Needle(2, 0, nan, 50, 4, 40)},
      {"infinite", Needle(2, 0, inf, 50, 4, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<raster::PlacedDraw> start = {Dial(100), c.moved};
    const std::vector<raster::PlacedDraw> end = {Dial(100), Needle(2, 0, 300, 300, 4, 40)};
    EXPECT_TRUE(AreaOf(start, end, 100, 100).empty());
    // Moving on from there to a needle on the face covers that needle alone, within the face.
    const std::vector<raster::PixelRect> area = AreaOf(start, before, 100, 100);
    ExpectBanded(area, 100);
    ExpectCoversNeedle(area, before[1], 100);
    EXPECT_FALSE(Covers(area, 10, 10));
  }
  // A face of no pixels has none to cover.
  const std::vector<raster::PlacedDraw> other = {Dial(100), Needle(2, 90, 50, 50, 4, 40)};
  EXPECT_TRUE(AreaOf(before, other, 0, 0).empty());
}

TEST(FaceArea, BoundsHoldEveryRectangle) {
  EXPECT_EQ(raster::Bounds({}).right, 0);
  const raster::PixelRect b = raster::Bounds({{10, 0, 20, 16}, {40, 0, 50, 16}, {5, 16, 12, 32}});
  EXPECT_EQ(b.left, 5);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 50);
  EXPECT_EQ(b.bottom, 32);
}

std::shared_ptr<const raster::PictureOutline> OutlineOf(const NeedleShape& shape) {
  return raster::OutlineOf({shape.pixels.data(), shape.width, shape.height, shape.width});
}

bool InPiece(const raster::PictureOutline& outline, int x, int y) {
  return Covers(outline.pieces, x, y);
}

TEST(FaceArea, AnOutlineHoldsEveryPixelThatIsNotTransparentAndSkipsWhatIs) {
  for (const NeedleShape& shape : NeedleShapes()) {
    SCOPED_TRACE(shape.name);
    const auto outline = OutlineOf(shape);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->width, shape.width);
    EXPECT_EQ(outline->height, shape.height);
    for (int y = 0; y < shape.height; ++y) {
      for (int x = 0; x < shape.width; ++x) {
        if (shape.pixels[static_cast<std::size_t>(y) * shape.width + x] != 0) {
          ASSERT_TRUE(InPiece(*outline, x, y)) << x << ',' << y;
        }
      }
    }
    const std::string name = shape.name;
    if (name == "thin blade") {
      // Along the blade, its four columns alone; rows of the same columns are one piece.
      for (const int y : {8, 50, 90}) {
        for (int x = 0; x < shape.width; ++x) EXPECT_EQ(InPiece(*outline, x, y), x >= 9 && x < 13);
      }
      EXPECT_LE(outline->pieces.size(), 6u);
    } else if (name == "gap") {
      for (int y = 24; y < 48; ++y) EXPECT_FALSE(InPiece(*outline, 6, y)) << y;
      EXPECT_FALSE(InPiece(*outline, 0, 60));
    } else if (name == "edges") {
      const raster::PixelRect bounds = raster::Bounds(outline->pieces);
      EXPECT_EQ(bounds.left, 0);
      EXPECT_EQ(bounds.top, 0);
      EXPECT_EQ(bounds.right, 17);
      EXPECT_EQ(bounds.bottom, 41);
    } else if (name == "empty") {
      EXPECT_TRUE(outline->pieces.empty());
    }
  }
  // A picture as good as opaque is its whole rectangle in one piece; no pixels, no outline.
  const std::vector<std::uint32_t> opaque(30 * 40, 0xFF203040u);
  const auto whole = raster::OutlineOf({opaque.data(), 30, 40, 30});
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->pieces.size(), 1u);
  EXPECT_EQ(whole->pieces[0].right, 30);
  EXPECT_EQ(whole->pieces[0].bottom, 40);
  EXPECT_EQ(raster::OutlineOf({nullptr, 30, 40, 30}), nullptr);
  EXPECT_EQ(raster::OutlineOf({opaque.data(), 0, 40, 30}), nullptr);
}

// A picture drawn into (x, y, width, height) through a turn by `degrees` and then a move by
// (cx, cy), as the clock draws a needle: its rectangle on the face, and its outline.
raster::PlacedDraw Turned(std::shared_ptr<const raster::PictureOutline> outline, double degrees,
                          double cx, double cy, double x, double y, double width, double height) {
  const double a = degrees * PI / 180;
  const double cs = std::cos(a), sn = std::sin(a);
  const auto at = [&](double u, double v) {
    return raster::FacePoint{cx + cs * u - sn * v, cy + sn * u + cs * v};
  };
  return {7,
          {{at(x, y), at(x + width, y), at(x + width, y + height), at(x, y + height)}},
          std::move(outline)};
}

// Every pixel the platform's own drawing (GDI+ on Windows) puts down for a turned needle is in
// the area of its draw, with its outline or without, at many angles, off whole pixels, shrunk and
// enlarged.
TEST(FaceArea, EveryPixelADrawPutsDownIsInItsArea) {
  constexpr int SIDE = 180;
  for (const NeedleShape& shape : NeedleShapes()) {
    SCOPED_TRACE(shape.name);
    const platform::ImagePtr image =
        platform::MakeImage(shape.width, shape.height, shape.pixels.data());
    for (const double scale : {1.0, 0.4, 2.5}) {
      const int width = std::max(1, static_cast<int>(shape.width * scale));
      const int height = std::max(1, static_cast<int>(shape.height * scale));
      const int x = -width / 2;
      const int y = -height * 4 / 5;
      for (const double degrees : {0.0, 6.0, 33.3, 45.0, 90.0, 135.0, 180.0, 227.0, 300.5}) {
        for (const float shift : {0.0f, 0.37f}) {
          platform::Surface face(SIDE, SIDE);
          platform::FaceFrame frame;
          frame.Draw(*image, x, y, width, height,
                     {static_cast<float>(degrees), 90 + shift, 90 - shift});
          face.Paint(frame);
          for (const bool outlined : {true, false}) {
            const raster::PlacedDraw placed = Turned(outlined ? OutlineOf(shape) : nullptr, degrees,
                                                     90 + shift, 90 - shift, x, y, width, height);
            const std::vector<raster::PixelRect> area = AreaOf({}, {placed}, SIDE, SIDE);
            for (int py = 0; py < SIDE; ++py) {
              for (int px = 0; px < SIDE; ++px) {
                if (platform::PixelAt(face, px, py) == 0) continue;
                ASSERT_TRUE(Covers(area, px, py)) << outlined << ' ' << scale << ' ' << degrees
                                                  << ' ' << shift << " at " << px << ',' << py;
              }
            }
          }
        }
      }
    }
  }
}

// The Classic second needle at a 1920 px dial, eight times its size: 176 x 1096, its blade 32 px
// wide, drawn at the face's scale.
NeedleShape LargeBlade() {
  const NeedleShape small = NeedleShapes().front();
  NeedleShape large{small.name, small.width * 8, small.height * 8, {}};
  large.pixels.resize(static_cast<std::size_t>(large.width) * large.height);
  for (int y = 0; y < large.height; ++y) {
    for (int x = 0; x < large.width; ++x) {
      large.pixels[static_cast<std::size_t>(y) * large.width + x] =
          small.pixels[static_cast<std::size_t>(y / 8) * small.width + x / 8];
    }
  }
  return large;
}

TEST(FaceArea, AThinNeedleCostsItsBladeNotItsRectangle) {
  constexpr int SIDE = 1920;
  const NeedleShape blade = LargeBlade();
  const auto outline = OutlineOf(blade);
  for (const double degrees : {42.0, 132.0, 0.0, 270.0}) {
    SCOPED_TRACE(degrees);
    const auto tick = [&](std::shared_ptr<const raster::PictureOutline> drawn) {
      const auto at = [&](double angle) {
        return Turned(drawn, angle, 960, 960, -blade.width / 2, -112 * 8, blade.width,
                      blade.height);
      };
      return Pixels(AreaOf({Dial(SIDE), at(degrees)}, {Dial(SIDE), at(degrees + 6)}, SIDE, SIDE));
    };
    const long long own = tick(outline);
    const long long rectangle = tick(nullptr);
    // A diagonal needle's rectangle is wide in every band it crosses, its blade narrow.
    EXPECT_LT(own * 5, rectangle * 2) << own << " of " << rectangle;
  }
}

}  // namespace
