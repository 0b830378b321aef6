#pragma once
// Decoded pictures of a skin. The type behind Image is the platform's own: a Gdiplus::Image
// (with the memory block it was decoded from) on Windows, a premultiplied QImage on Linux.

#include "platform/Files.h"
#include "raster/FaceArea.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Image;

struct ImageDeleter {
  void operator()(Image* image) const noexcept;
};

// An owned image. Non-null images may still hold no picture: they read 0 x 0 and draw nothing.
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// The picture's size in pixels; 0 when the image holds no picture.
std::uint32_t ImageWidth(const Image& image);
std::uint32_t ImageHeight(const Image& image);
// Names the picture's pixels: no other picture of the process, before or after, has this key.
std::int64_t ImageKey(const Image& image);
// Where the picture is not transparent, found once where it is decoded; null when not known.
std::shared_ptr<const raster::PictureOutline> ImageOutline(const Image& image);

// Reads the whole of a regular file into one block and decodes it from memory by content, not by
// name, when that content is a PNG, JPEG, GIF or BMP. A file that is not open, cannot be read or
// decoded, or is in any other format, gives an image with no picture; the result is null only
// when the image object itself cannot be allocated. The file is closed when this returns.
ImagePtr LoadImageFile(OpenedFile file);

}  // namespace platform
