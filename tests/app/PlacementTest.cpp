#include "app/Placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Centring, SignedAndTruncatedTowardZero) {
  // The position is half of screen minus window, with the fraction dropped towards zero: 800 and
  // 901 give -101 / 2 = -50, where rounding down would give -51. For the same reason a window one
  // pixel too large still gets 0.
  const struct {
    int screen, window, position;
  } cases[] = {{800, 301, 249}, {800, 901, -50}, {800, 800, 0}, {800, 300, 250},
               {800, 0, 400},   {768, 769, 0},   {768, 771, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(CentredPosition(c.screen, c.window), c.position) << c.screen << " " << c.window;
  }
}

TEST(OffEveryScreen, OnlyAWindowWithNoPixelOnAnyScreenIsOff) {
  const raster::PixelRect primary{0, 0, 1024, 768};
  // A second screen to the right, taller and set lower, as after plugging in a monitor.
  const raster::PixelRect right{1024, 200, 2944, 1280};
  const std::vector<raster::PixelRect> one{primary};
  const std::vector<raster::PixelRect> two{primary, right};
  const struct {
    const char* what;
    raster::PixelRect window;
    const std::vector<raster::PixelRect>* screens;
    bool off;
  } cases[] = {
      {"inside", {400, 300, 560, 460}, &one, false},
      {"one pixel column left on the right edge", {1023, 300, 1183, 460}, &one, false},
      {"just past the right edge", {1024, 300, 1184, 460}, &one, true},
      {"one pixel row left at the top", {400, -159, 560, 1}, &one, false},
      {"just above the top", {400, -160, 560, 0}, &one, true},
      {"past the left edge", {-160, 300, 0, 460}, &one, true},
      {"below the bottom", {400, 768, 560, 928}, &one, true},
      {"off at a corner only", {1024, 768, 1184, 928}, &one, true},
      {"larger than the screen, around it", {-100, -100, 1200, 900}, &one, false},
      {"far away", {5000, 5000, 5160, 5160}, &one, true},
      {"on the second screen", {1300, 400, 1460, 560}, &two, false},
      {"beside the second screen's top, where no screen is", {1300, 0, 1460, 160}, &two, true},
      {"across both screens", {944, 300, 1104, 460}, &two, false},
      {"no screens known", {5000, 5000, 5160, 5160}, nullptr, false},
  };
  const std::vector<raster::PixelRect> none;
  for (const auto& c : cases) {
    EXPECT_EQ(LiesOffEveryScreen(c.window, c.screens ? *c.screens : none), c.off) << c.what;
  }
}

}  // namespace
