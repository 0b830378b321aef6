#pragma once
// What tests and benchmarks need of the platform layer that the programs do not: pictures of
// their own without a file, and a surface's pixels read back. Defined in the platform layer.

#include "platform/Image.h"
#include "platform/Surface.h"

#include <cstdint>

namespace platform {

// An image made from width x height premultiplied 0xAARRGGBB pixels, rows top to bottom.
ImagePtr MakeImage(int width, int height, const std::uint32_t* pixels);

// The pixel at (x, y), top-left origin, as premultiplied 0xAARRGGBB; 0 outside the surface.
std::uint32_t PixelAt(const Surface& surface, int x, int y);

}  // namespace platform
