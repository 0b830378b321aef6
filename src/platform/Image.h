#pragma once
// Decoded pictures of a skin. The type behind Image is the platform's own: a Gdiplus::Image
// (with the memory block it was decoded from) on Windows, a premultiplied QImage on Linux.

#include "platform/Files.h"
#include "raster/FaceArea.h"

#include <cstddef>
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

// A picture file's bytes, read whole before anything decodes them, so that they can be looked at
// first (raster::CostOf); empty when nothing was read.
class PictureFile {
 public:
  PictureFile() = default;
  PictureFile(PictureFile&&) noexcept = default;
  PictureFile& operator=(PictureFile&&) noexcept = default;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  bool IsRead() const { return block_ != nullptr; }
  // Null and 0 when nothing was read.
  const std::uint8_t* Bytes() const;
  std::size_t Size() const;

  // The platform's own block: a QByteArray on Linux, fixed global memory on Windows (GDI+ reads
  // a stream over it).
  struct Block;
  struct BlockDeleter {
    void operator()(Block* block) const noexcept;
  };

 private:
  friend PictureFile ReadPictureFile(OpenedFile file);
  friend ImagePtr DecodePicture(PictureFile file);
  std::unique_ptr<Block, BlockDeleter> block_;
};

// Reads the whole of a regular file in one call and closes it. Nothing is read from a file that
// is not open, is not a regular file (a skin that names a pipe must not stall the clock), is empty
// or larger than raster::MAX_IMAGE_FILE_BYTES, and a short read keeps nothing.
PictureFile ReadPictureFile(OpenedFile file);

// Decodes the bytes by content, not by name, when raster::CostOf lets them reach a decoder; the
// bytes go once decoded. Bytes it turns away, or that do not decode, give an image with no
// picture; the result is null only when the image object itself cannot be allocated.
ImagePtr DecodePicture(PictureFile file);

}  // namespace platform
