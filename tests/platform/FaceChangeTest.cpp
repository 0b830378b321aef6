// Where one face can differ from the next, found from the Qt draws alone: what a moved needle
// covered and covers, and no more.

#include "platform/qt/FaceChange.h"
#include "PlatformSeam.h"

#include "platform/FaceFrame.h"
#include "platform/Image.h"
#include "NeedleShapes.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <vector>

namespace {

using raster::PlacedDraw;

constexpr QSize FACE(200, 200);

// A picture of no known outline drawn into `target` through `world`.
PlacedDraw Placed(std::int64_t key, const QRectF& target, const QTransform& world) {
  const QPointF corners[4] = {world.map(target.topLeft()), world.map(target.topRight()),
                              world.map(target.bottomRight()), world.map(target.bottomLeft())};
  PlacedDraw placed;
  placed.key = key;
  for (int i = 0; i < 4; ++i) placed.quad.corners[i] = {corners[i].x(), corners[i].y()};
  return placed;
}

PlacedDraw Dial() { return Placed(1, QRectF(0, 0, 200, 200), QTransform()); }

// A needle pointing up from (100, 100), its pivot `tail` pixels from its foot, turned by `angle`.
PlacedDraw Needle(std::int64_t key, qreal angle, qreal width = 4, qreal length = 80,
                  qreal tail = 5) {
  QTransform world;
  world.rotate(angle);
  world *= QTransform::fromTranslate(100, 100);
  return Placed(key, QRectF(-width / 2, tail - length, width, length), world);
}

TEST(FaceChange, OnlyWhatAMovedNeedleCoveredAndCovers) {
  const std::vector<PlacedDraw> before = {Dial(), Needle(2, 300), Needle(3, 90)};
  EXPECT_TRUE(platform::FindFaceChange(before, before, FACE).isEmpty());

  // The second needle goes from three o'clock to a little past it.
  const std::vector<PlacedDraw> after = {Dial(), Needle(2, 300), Needle(3, 96)};
  const QRegion change = platform::FindFaceChange(before, after, FACE);
  EXPECT_TRUE(change.contains(QPoint(170, 100)));  // where it was
  EXPECT_TRUE(change.contains(QPoint(170, 107)));  // where it is
  EXPECT_FALSE(change.contains(QPoint(40, 100)));  // nine o'clock: untouched
  EXPECT_FALSE(change.contains(QPoint(100, 20)));  // twelve: the other needle, unmoved

  // A picture changed in place (a new skin of the same size) is a change too.
  const std::vector<PlacedDraw> repainted = {Dial(), Needle(4, 300), Needle(3, 90)};
  EXPECT_TRUE(platform::FindFaceChange(before, repainted, FACE).contains(QPoint(50, 70)));
  // And so is a needle that is no longer drawn.
  const std::vector<PlacedDraw> fewer = {Dial(), Needle(2, 300)};
  EXPECT_TRUE(platform::FindFaceChange(before, fewer, FACE).contains(QPoint(170, 100)));
}

// A frame's draws carry their picture's outline, past the picture itself: a thin blade turning
// from twelve covers its blade, not the rest of its rectangle.
TEST(FaceChange, ANeedleCoversItsOwnPixelsNotItsRectangle) {
  const NeedleShape blade = NeedleShapes().front();
  std::vector<PlacedDraw> before;
  std::vector<PlacedDraw> after;
  for (auto* draws : {&before, &after}) {
    const platform::ImagePtr image =
        platform::MakeImage(blade.width, blade.height, blade.pixels.data());
    platform::FaceFrame frame;
    frame.Draw(*image, -11, -112, blade.width, blade.height,
               {draws == &before ? 0.0f : 6.0f, 150, 150});
    *draws = frame.Placed();
  }
  const QRegion change = platform::FindFaceChange(before, after, QSize(300, 300));
  EXPECT_TRUE(change.contains(QPoint(150, 90)));  // the blade at twelve
  EXPECT_TRUE(change.contains(QPoint(157, 90)));  // and turned
  // Within the picture's rectangle, left of the blade at twelve and further from the turned one.
  EXPECT_FALSE(change.contains(QPoint(141, 90)));
  EXPECT_FALSE(change.contains(QPoint(141, 60)));
}

// What is handed on is the region of the rectangles, however they lie: parts of a change cut to
// other heights side by side, in any order, touching.
TEST(FaceChange, TheRegionOfRectanglesIsThemWhateverTheirBands) {
  const std::vector<std::vector<QRect>> cases = {
      {QRect(0, 0, 10, 4), QRect(20, 0, 5, 4), QRect(3, 4, 8, 2)},
      {QRect(0, 0, 10, 16), QRect(20, 0, 5, 6), QRect(20, 6, 5, 6), QRect(20, 12, 5, 4)},
      {QRect(20, 12, 5, 4), QRect(0, 3, 10, 9), QRect(20, 0, 5, 12), QRect(11, 1, 2, 20)},
      {QRect(0, 0, 5, 5), QRect(5, 2, 5, 5)},
      {},
  };
  for (const std::vector<QRect>& rects : cases) {
    const QRegion region = platform::RegionOf(rects);
    // As a region's operations take it, which rely on its bands.
    const QRegion around = QRegion(-1, -1, 32, 26) - region;
    const QRegion joined = region + QRect(40, 0, 2, 2);
    int inside = 0;
    for (int y = -1; y < 24; ++y) {
      for (int x = -1; x < 30; ++x) {
        bool inRects = false;
        for (const QRect& r : rects) inRects = inRects || r.contains(x, y);
        ASSERT_EQ(region.contains(QPoint(x, y)), inRects)
            << rects.size() << " at " << x << ',' << y;
        ASSERT_EQ(around.contains(QPoint(x, y)), !inRects)
            << rects.size() << " at " << x << ',' << y;
        ASSERT_EQ(joined.contains(QPoint(x, y)), inRects)
            << rects.size() << " at " << x << ',' << y;
        inside += inRects;
      }
    }
    int area = 0;
    for (const QRect& r : region) area += r.width() * r.height();
    EXPECT_EQ(area, inside) << "rectangles of the region overlap";
  }
}

}  // namespace
