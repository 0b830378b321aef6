#include "NeedleShapes.h"

#include <cmath>
#include <cstddef>

namespace {

std::uint32_t Pixel(int alpha, int r, int g, int b) {
  return static_cast<std::uint32_t>(alpha) << 24 |
         static_cast<std::uint32_t>(r * alpha / 255) << 16 |
         static_cast<std::uint32_t>(g * alpha / 255) << 8 |
         static_cast<std::uint32_t>(b * alpha / 255);
}

struct Canvas {
  NeedleShape shape;
  void Set(int x, int y, std::uint32_t value) {
    shape.pixels[static_cast<std::size_t>(y) * shape.width + x] = value;
  }
};

Canvas Blank(const char* name, int width, int height) {
  return {
      {name, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)}};
}

}  // namespace

std::vector<NeedleShape> NeedleShapes() {
  std::vector<NeedleShape> shapes;

  // As the Classic second needle: a blade two pixels wide with soft sides and a round weight,
  // in a picture 22 wide.
  Canvas blade = Blank("thin blade", 22, 137);
  for (int y = 6; y < 124; ++y) {
    blade.Set(9, y, Pixel(90, 230, 230, 230));
    blade.Set(10, y, Pixel(255, 240, 240 - y, 230));
    blade.Set(11, y, Pixel(255, 250, 200, y));
    blade.Set(12, y, Pixel(90, 230, 230, 230));
  }
  for (int y = 100; y < 124; ++y) {
    for (int x = 0; x < 22; ++x) {
      const double d = std::hypot(x + 0.5 - 11, y + 0.5 - 112);
      if (d < 6) blade.Set(x, y, Pixel(d < 5 ? 255 : 128, 250, 250, 250 - x * 5));
    }
  }
  shapes.push_back(blade.shape);

  // Two parts with transparent rows between them, the lower one narrower.
  Canvas gap = Blank("gap", 13, 70);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 13; ++x) {
      if (y < 24) gap.Set(x, y, Pixel(255, 40 + y * 5, 90, 200));
      if (y >= 48 && x >= 5 && x < 8) gap.Set(x, y, Pixel(200, 200, 60, x * 20));
    }
  }
  shapes.push_back(gap.shape);

  // Single pixels on each of the four edges and the four corners, nothing between.
  Canvas edges = Blank("edges", 17, 41);
  const int points[][2] = {{0, 0}, {16, 0}, {0, 40}, {16, 40}, {8, 0}, {0, 20}, {16, 27}, {5, 40}};
  for (const auto& p : points) edges.Set(p[0], p[1], Pixel(255, 255, 255, 30 * p[0] % 256));
  shapes.push_back(edges.shape);

  shapes.push_back(Blank("empty", 9, 60).shape);

  Canvas one = Blank("one pixel", 1, 1);
  one.Set(0, 0, Pixel(255, 250, 20, 20));
  shapes.push_back(one.shape);
  return shapes;
}
