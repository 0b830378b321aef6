#pragma once
// The Windows image: a GDI+ image and the global memory block it reads from.

#include "raster/FaceArea.h"
#include "platform/win32/Guards.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>

namespace platform {

class Image {
 public:
  Image(std::unique_ptr<Gdiplus::Image> picture, GlobalBlock block,
        std::shared_ptr<const raster::PictureOutline> outline = nullptr);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Never null; its native image is null when the bytes did not decode.
  Gdiplus::Image& picture() const { return *picture_; }
  // Names this image's pixels; no other image in the process ever has the same key.
  std::int64_t key() const { return key_; }
  // Where a draw of the picture can change a face; null when not known.
  const std::shared_ptr<const raster::PictureOutline>& outline() const { return outline_; }

 private:
  // Declared first, so freed only after the picture is disposed: a decoded picture's pixels, which
  // GDI+ reads for as long as the picture lives.
  GlobalBlock block_;
  std::unique_ptr<Gdiplus::Image> picture_;
  std::int64_t key_;
  std::shared_ptr<const raster::PictureOutline> outline_;
};

}  // namespace platform
