#include "face/DrawClock.h"
#include "PlatformSeam.h"
#include "platform/Image.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

struct Probe {
  int x;
  int y;
  std::uint32_t colour;
};

struct NeedleCase {
  const char* label;
  int hour, minute, second;
  bool threeNeedles;
  int hourPivotX, hourPivotY;
  std::vector<Probe> probes;
};

class NeedlesAtTimes : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(NeedlesAtTimes, EachNeedleLandsWhereItsAngleTurnsIt) {
  const NeedleCase& c = GetParam();
  SkinRecord skin = c.threeNeedles ? SkinWithThreeNeedles() : Skin();
  skin.hourCenterX = c.hourPivotX;
  skin.hourCenterY = c.hourPivotY;
  platform::Surface surface(200, 200);
  ComposeFace(skin, c.hour, c.minute, c.second, surface);
  for (const Probe& probe : c.probes) {
    const std::uint32_t pixel = platform::PixelAt(surface, probe.x, probe.y);
    EXPECT_TRUE(Near(pixel, probe.colour)) << "(" << probe.x << ", " << probe.y << ") is "
                                           << std::hex << pixel << ", not " << probe.colour;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Times, NeedlesAtTimes,
    ::testing::Values(
        // The far end right of the centre, the 10-pixel tail behind the pivot, nothing at twelve.
        NeedleCase{
            "HourAtThree",
            3,
            0,
            0,
            false,
            2,
            70,
            {{160, 100, RED}, {105, 100, RED}, {95, 100, RED}, {80, 100, DIAL}, {100, 40, DIAL}}},
        NeedleCase{"UpAtMidnight", 0, 0, 0, false, 2, 70, {{100, 40, RED}, {100, 160, DIAL}}},
        NeedleCase{"DownAtSix", 6, 0, 0, false, 2, 70, {{100, 160, RED}, {100, 40, DIAL}}},
        // Unturned, an image pivoted at its top-left corner hangs down and right of the centre...
        NeedleCase{
            "PivotAtOriginUnturned", 0, 0, 0, false, 0, 0, {{102, 140, RED}, {102, 60, DIAL}}},
        // ...and a quarter turn clockwise about that corner lays it out to the left.
        NeedleCase{
            "PivotAtOriginAtThree", 3, 0, 0, false, 0, 0, {{60, 102, RED}, {102, 140, DIAL}}},
        // 03:30:45: hour at 105 degrees, minute at 184.5, second at 270 (nine).
        NeedleCase{"EachItsOwnAngle",
                   3,
                   30,
                   45,
                   true,
                   2,
                   70,
                   {{158, 115, RED}, {95, 160, GREEN}, {40, 100, BLUE}}},
        // -30.5 degrees: 60 pixels out, the needle is 30 to the left of twelve and 52 up.
        NeedleCase{"InvalidTimeTurnsBack",
                   -1,
                   -1,
                   -1,
                   false,
                   2,
                   70,
                   {{100 - 30, 100 - 52, RED}, {100, 40, DIAL}}}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(Compose, UncoveredPixelsAreFullyTransparent) {
  SkinRecord skin = Skin();
  // A dial whose right half is clear.
  std::vector<std::uint32_t> pixels(200 * 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x) pixels[static_cast<std::size_t>(y) * 200 + x] = DIAL;
  skin.dialImage = platform::MakeImage(200, 200, pixels.data());
  platform::Surface surface(200, 200);
  ComposeFace(skin, 0, 0, 0, surface);
  EXPECT_EQ(platform::PixelAt(surface, 190, 10), 0u);
  EXPECT_EQ(platform::PixelAt(surface, 150, 190), 0u);
  EXPECT_TRUE(Near(platform::PixelAt(surface, 20, 20), DIAL));
  EXPECT_TRUE(Near(platform::PixelAt(surface, 100, 40), RED));
}

TEST(Compose, LaterNeedlesLieOverEarlierOnes) {
  SkinRecord skin = SkinWithThreeNeedles();
  platform::Surface all(200, 200);
  ComposeFace(skin, 0, 0, 0, all);
  EXPECT_TRUE(Near(platform::PixelAt(all, 100, 60), BLUE));

  skin.secondImage.reset();  // a missing second needle is skipped
  platform::Surface twoNeedles(200, 200);
  ComposeFace(skin, 0, 0, 0, twoNeedles);
  EXPECT_TRUE(Near(platform::PixelAt(twoNeedles, 100, 60), GREEN));

  skin.minuteImage.reset();
  platform::Surface oneNeedle(200, 200);
  ComposeFace(skin, 0, 0, 0, oneNeedle);
  EXPECT_TRUE(Near(platform::PixelAt(oneNeedle, 100, 60), RED));
}

TEST(Compose, DialWithoutPictureDrawsNothing) {
  SkinRecord skin = Skin();
  skin.dialImage = platform::LoadImageFile(platform::OpenedFile(L"no such dial.png"));
  ASSERT_TRUE(skin.dialImage);
  EXPECT_EQ(platform::ImageWidth(*skin.dialImage), 0u);
  EXPECT_EQ(platform::ImageHeight(*skin.dialImage), 0u);
  // Its size reads 0 x 0, and a surface of that size holds no pixels at all.
  platform::Surface empty(0, 0);
  EXPECT_FALSE(empty.HasPixels());
  ComposeFace(skin, 0, 0, 0, empty);
  EXPECT_EQ(platform::PixelAt(empty, 0, 0), 0u);

  // On a surface of the old size, the needles still draw over a clear face.
  platform::Surface surface(200, 200);
  ComposeFace(skin, 0, 0, 0, surface);
  EXPECT_EQ(platform::PixelAt(surface, 20, 20), 0u);
  EXPECT_TRUE(Near(platform::PixelAt(surface, 100, 40), RED));
}

}  // namespace
