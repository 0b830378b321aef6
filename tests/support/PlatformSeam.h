#pragma once
// What tests and benchmarks need of the platform layer that the programs do not: a picture file
// read and decoded in one step, pictures of their own without a file, and a surface's pixels read
// back. Defined in the platform layer, but for the first.

#include "platform/Image.h"
#include "platform/Surface.h"

#include <cstdint>
#include <utility>

namespace platform {

// ReadPictureFile, then DecodePicture, as a skin's reading does for each picture.
inline ImagePtr LoadImageFile(OpenedFile file) {
  return DecodePicture(ReadPictureFile(std::move(file)));
}

// An image made from width x height premultiplied 0xAARRGGBB pixels, rows top to bottom.
ImagePtr MakeImage(int width, int height, const std::uint32_t* pixels);

// The pixel at (x, y), top-left origin, as premultiplied 0xAARRGGBB; 0 outside the surface.
std::uint32_t PixelAt(const Surface& surface, int x, int y);

}  // namespace platform
