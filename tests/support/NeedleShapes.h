#pragma once
// Needle pictures whose transparent parts matter to the change finding: a blade far narrower than
// its picture, pixels apart across transparent rows, pixels on every edge, none at all, one alone.

#include <cstdint>
#include <vector>

struct NeedleShape {
  const char* name;
  int width;
  int height;
  // Premultiplied 0xAARRGGBB, rows top to bottom.
  std::vector<std::uint32_t> pixels;
};

std::vector<NeedleShape> NeedleShapes();
