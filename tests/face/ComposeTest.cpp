#include "face/DrawClock.h"
#include "platform/Image.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t DIAL = 0xFF404040;
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t GREEN = 0xFF00FF00;
constexpr std::uint32_t BLUE = 0xFF0000FF;

platform::ImagePtr Solid(int width, int height, std::uint32_t colour) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
  return platform::MakeImage(width, height, pixels.data());
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Near in every channel: resampling softens edges, so only the middle of a shape is exact.
bool Near(std::uint32_t actual, std::uint32_t expected) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = Channel(actual, shift) - Channel(expected, shift);
    if (d > 24 || d < -24) return false;
  }
  return true;
}

// A 200 x 200 opaque dial centred at (100, 100) and a 4 x 80 red hour needle pointing up, its
// pivot 70 pixels below its top.
SkinRecord Skin() {
  SkinRecord skin;
  skin.dialImage = Solid(200, 200, DIAL);
  skin.dialWidth = 200;
  skin.dialHeight = 200;
  skin.dialCenterX = 100;
  skin.dialCenterY = 100;
  skin.hourImage = Solid(4, 80, RED);
  skin.hourCenterX = 2;
  skin.hourCenterY = 70;
  return skin;
}

// The same with a green minute and a blue second needle of the hour needle's shape.
SkinRecord SkinWithThreeNeedles() {
  SkinRecord skin = Skin();
  skin.minuteImage = Solid(4, 80, GREEN);
  skin.minuteCenterX = 2;
  skin.minuteCenterY = 70;
  skin.secondImage = Solid(4, 80, BLUE);
  skin.secondCenterX = 2;
  skin.secondCenterY = 70;
  return skin;
}

TEST(Compose, HourNeedlePointsAtThreeAtThreeOClock) {
  const SkinRecord skin = Skin();
  platform::Surface surface(200, 200);
  ComposeFace(skin, 3, 0, 0, surface);
  EXPECT_TRUE(Near(surface.PixelAt(160, 100), RED));  // far end to the right of the centre
  EXPECT_TRUE(Near(surface.PixelAt(105, 100), RED));
  EXPECT_TRUE(Near(surface.PixelAt(100, 40), DIAL));  // nothing left at twelve
  EXPECT_TRUE(Near(surface.PixelAt(95, 100), RED));   // the 10-pixel tail behind the pivot
  EXPECT_TRUE(Near(surface.PixelAt(80, 100), DIAL));
}

TEST(Compose, NeedlePointsUpAtMidnightAndDownAtSix) {
  const SkinRecord skin = Skin();
  platform::Surface midnight(200, 200);
  ComposeFace(skin, 0, 0, 0, midnight);
  EXPECT_TRUE(Near(midnight.PixelAt(100, 40), RED));
  EXPECT_TRUE(Near(midnight.PixelAt(100, 160), DIAL));

  platform::Surface six(200, 200);
  ComposeFace(skin, 6, 0, 0, six);
  EXPECT_TRUE(Near(six.PixelAt(100, 160), RED));
  EXPECT_TRUE(Near(six.PixelAt(100, 40), DIAL));
}

TEST(Compose, PivotAtOriginSwingsFromTopLeftCorner) {
  SkinRecord skin = Skin();
  skin.hourCenterX = 0;
  skin.hourCenterY = 0;
  platform::Surface upright(200, 200);
  ComposeFace(skin, 0, 0, 0, upright);
  // Unturned, the image hangs down and to the right of the centre.
  EXPECT_TRUE(Near(upright.PixelAt(102, 140), RED));
  EXPECT_TRUE(Near(upright.PixelAt(102, 60), DIAL));

  platform::Surface turned(200, 200);
  ComposeFace(skin, 3, 0, 0, turned);
  // A quarter turn clockwise about that corner lays it out to the left.
  EXPECT_TRUE(Near(turned.PixelAt(60, 102), RED));
  EXPECT_TRUE(Near(turned.PixelAt(102, 140), DIAL));
}

TEST(Compose, UncoveredPixelsAreFullyTransparent) {
  SkinRecord skin = Skin();
  // A dial whose right half is clear.
  std::vector<std::uint32_t> pixels(200 * 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x) pixels[static_cast<std::size_t>(y) * 200 + x] = DIAL;
  skin.dialImage = platform::MakeImage(200, 200, pixels.data());
  platform::Surface surface(200, 200);
  ComposeFace(skin, 0, 0, 0, surface);
  EXPECT_EQ(surface.PixelAt(190, 10), 0u);
  EXPECT_EQ(surface.PixelAt(150, 190), 0u);
  EXPECT_TRUE(Near(surface.PixelAt(20, 20), DIAL));
  EXPECT_TRUE(Near(surface.PixelAt(100, 40), RED));
}

TEST(Compose, LaterNeedlesLieOverEarlierOnes) {
  SkinRecord skin = SkinWithThreeNeedles();
  platform::Surface all(200, 200);
  ComposeFace(skin, 0, 0, 0, all);
  EXPECT_TRUE(Near(all.PixelAt(100, 60), BLUE));

  skin.secondImage.reset();  // a missing second needle is skipped
  platform::Surface twoNeedles(200, 200);
  ComposeFace(skin, 0, 0, 0, twoNeedles);
  EXPECT_TRUE(Near(twoNeedles.PixelAt(100, 60), GREEN));

  skin.minuteImage.reset();
  platform::Surface oneNeedle(200, 200);
  ComposeFace(skin, 0, 0, 0, oneNeedle);
  EXPECT_TRUE(Near(oneNeedle.PixelAt(100, 60), RED));
}

TEST(Compose, EachNeedleFollowsItsOwnAngle) {
  SkinRecord skin = SkinWithThreeNeedles();
  platform::Surface surface(200, 200);
  // 03:30:45: hour at 105 degrees, minute at 184.5, second at 270 (nine).
  ComposeFace(skin, 3, 30, 45, surface);
  EXPECT_TRUE(Near(surface.PixelAt(158, 115), RED));
  EXPECT_TRUE(Near(surface.PixelAt(95, 160), GREEN));
  EXPECT_TRUE(Near(surface.PixelAt(40, 100), BLUE));
}

TEST(Compose, DialWithoutPictureDrawsNothing) {
  SkinRecord skin = Skin();
  skin.dialImage = platform::LoadImageFile(L"no such dial.png");
  ASSERT_TRUE(skin.dialImage);
  EXPECT_EQ(platform::ImageWidth(*skin.dialImage), 0u);
  EXPECT_EQ(platform::ImageHeight(*skin.dialImage), 0u);
  // Its size reads 0 x 0, and a surface of that size holds no pixels at all.
  platform::Surface empty(0, 0);
  EXPECT_FALSE(empty.HasPixels());
  ComposeFace(skin, 0, 0, 0, empty);
  EXPECT_EQ(empty.PixelAt(0, 0), 0u);

  // On a surface of the old size, the needles still draw over a clear face.
  platform::Surface surface(200, 200);
  ComposeFace(skin, 0, 0, 0, surface);
  EXPECT_EQ(surface.PixelAt(20, 20), 0u);
  EXPECT_TRUE(Near(surface.PixelAt(100, 40), RED));
}

TEST(Compose, InvalidTimeTurnsNeedlesBack) {
  const SkinRecord skin = Skin();
  platform::Surface surface(200, 200);
  ComposeFace(skin, -1, -1, -1, surface);
  // -30.5 degrees: 60 pixels out, the needle is 30 to the left of twelve and 52 up.
  EXPECT_TRUE(Near(surface.PixelAt(100 - 30, 100 - 52), RED));
  EXPECT_TRUE(Near(surface.PixelAt(100, 40), DIAL));
}

}  // namespace
