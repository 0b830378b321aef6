// Where one face can differ from the next, found from the Qt draws alone: what a moved needle
// covered and covers, and no more.

#include "platform/qt/FaceChange.h"

#include "platform/Image.h"
#include "platform/Surface.h"
#include "NeedleShapes.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <memory>
#include <vector>

namespace {

using platform::FaceDraw;

constexpr QSize FACE(200, 200);

FaceDraw Dial() { return {nullptr, 1, QRectF(0, 0, 200, 200), QTransform(), nullptr, nullptr}; }

// A needle pointing up from (100, 100), its pivot `tail` pixels from its foot, turned by `angle`.
FaceDraw Needle(qint64 key, qreal angle, qreal width = 4, qreal length = 80, qreal tail = 5) {
  QTransform world;
  world.rotate(angle);
  world *= QTransform::fromTranslate(100, 100);
  return {nullptr, key, QRectF(-width / 2, tail - length, width, length), world, nullptr, nullptr};
}

TEST(FaceChange, OnlyWhatAMovedNeedleCoveredAndCovers) {
  const std::vector<FaceDraw> before = {Dial(), Needle(2, 300), Needle(3, 90)};
  EXPECT_TRUE(platform::FindFaceChange(before, before, FACE).isEmpty());

  // The second needle goes from three o'clock to a little past it.
  const std::vector<FaceDraw> after = {Dial(), Needle(2, 300), Needle(3, 96)};
  const QRegion change = platform::FindFaceChange(before, after, FACE);
  EXPECT_TRUE(change.contains(QPoint(170, 100)));  // where it was
  EXPECT_TRUE(change.contains(QPoint(170, 107)));  // where it is
  EXPECT_FALSE(change.contains(QPoint(40, 100)));  // nine o'clock: untouched
  EXPECT_FALSE(change.contains(QPoint(100, 20)));  // twelve: the other needle, unmoved

  // A picture changed in place (a new skin of the same size) is a change too.
  const std::vector<FaceDraw> repainted = {Dial(), Needle(4, 300), Needle(3, 90)};
  EXPECT_TRUE(platform::FindFaceChange(before, repainted, FACE).contains(QPoint(50, 70)));
  // And so is a needle that is no longer drawn.
  const std::vector<FaceDraw> fewer = {Dial(), Needle(2, 300)};
  EXPECT_TRUE(platform::FindFaceChange(before, fewer, FACE).contains(QPoint(170, 100)));
}

// The draws a clock's frame records carry their picture's outline, past the picture itself: a
// thin blade turning from twelve covers its blade, not the rest of its rectangle.
TEST(FaceChange, ANeedleCoversItsOwnPixelsNotItsRectangle) {
  const NeedleShape blade = NeedleShapes().front();
  std::vector<FaceDraw> before;
  std::vector<FaceDraw> after;
  for (auto* draws : {&before, &after}) {
    const platform::ImagePtr image =
        platform::MakeImage(blade.width, blade.height, blade.pixels.data());
    platform::Surface frame(std::make_unique<platform::Surface::Impl>(300, 300, draws));
    frame.RotateWorld(draws == &before ? 0.0f : 6.0f);
    frame.TranslateWorld(150, 150);
    frame.DrawImage(*image, -11, -112, blade.width, blade.height);
    draws->back().picture = nullptr;
    draws->back().blocks = nullptr;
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
