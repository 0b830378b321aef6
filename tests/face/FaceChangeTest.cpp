// Where one face can differ from the next, found from the draws alone: what a moved needle
// covered and covers, and no more; and the area painted again takes in whole rows of every
// turned picture it reaches.

#include "platform/qt/FaceChange.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <vector>

namespace {

using platform::FaceDraw;

constexpr QSize FACE(200, 200);

FaceDraw Dial() { return {nullptr, 1, QRectF(0, 0, 200, 200), QTransform()}; }

// A needle pointing up from (100, 100), its pivot `tail` pixels from its foot, turned by `angle`.
FaceDraw Needle(qint64 key, qreal angle, qreal width = 4, qreal length = 80, qreal tail = 5) {
  QTransform world;
  world.rotate(angle);
  world *= QTransform::fromTranslate(100, 100);
  return {nullptr, key, QRectF(-width / 2, tail - length, width, length), world};
}

TEST(FaceChange, OnlyWhatAMovedNeedleCoveredAndCovers) {
  const std::vector<FaceDraw> before = {Dial(), Needle(2, 300), Needle(3, 90)};
  EXPECT_TRUE(platform::FindFaceChange(before, before, FACE).changed.isEmpty());

  // The second needle goes from three o'clock to a little past it.
  const std::vector<FaceDraw> after = {Dial(), Needle(2, 300), Needle(3, 96)};
  const platform::FaceChange change = platform::FindFaceChange(before, after, FACE);
  EXPECT_TRUE(change.changed.contains(QPoint(170, 100)));  // where it was
  EXPECT_TRUE(change.changed.contains(QPoint(170, 107)));  // where it is
  EXPECT_FALSE(change.changed.contains(QPoint(40, 100)));  // nine o'clock: untouched
  EXPECT_FALSE(change.changed.contains(QPoint(100, 20)));  // twelve: the other needle, unmoved
  EXPECT_TRUE((change.changed - change.painted).isEmpty());

  // A picture changed in place (a new skin of the same size) is a change too.
  const std::vector<FaceDraw> repainted = {Dial(), Needle(4, 300), Needle(3, 90)};
  EXPECT_TRUE(platform::FindFaceChange(before, repainted, FACE).changed.contains(QPoint(50, 70)));
  // And so is a needle that is no longer drawn.
  const std::vector<FaceDraw> fewer = {Dial(), Needle(2, 300)};
  EXPECT_TRUE(platform::FindFaceChange(before, fewer, FACE).changed.contains(QPoint(170, 100)));
}

TEST(FaceChange, PaintedRowsTakeInEveryTurnedPictureTheyReachWhole) {
  // A wide needle lying across the face at nine to three, and a thin one that moves near twelve:
  // where the thin one's rows meet the wide one, the wide one's rows are painted from end to end.
  const std::vector<FaceDraw> before = {Dial(), Needle(2, 91, 30, 150, 75), Needle(3, 10)};
  const std::vector<FaceDraw> after = {Dial(), Needle(2, 91, 30, 150, 75), Needle(3, 16)};
  const platform::FaceChange change = platform::FindFaceChange(before, after, FACE);
  EXPECT_FALSE(change.changed.contains(QPoint(30, 100)));
  EXPECT_TRUE(change.painted.contains(QPoint(30, 100)));   // the wide needle's far end
  EXPECT_TRUE(change.painted.contains(QPoint(172, 100)));  // and its other end
  // The dial is a plain copy: it is cut anywhere and pulls nothing in.
  EXPECT_FALSE(change.painted.contains(QPoint(5, 30)));
}

}  // namespace
