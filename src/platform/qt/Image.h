#pragma once
// The Linux image: a QImage in premultiplied ARGB32, null when the bytes did not decode.

#include "raster/FaceArea.h"
#include "raster/Resample.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Image {
 public:
  explicit Image(QImage picture) : picture_(std::move(picture)) {
    if (!picture_.isNull() && picture_.format() == QImage::Format_ARGB32_Premultiplied) {
      const raster::PictureRows rows{reinterpret_cast<const std::uint32_t*>(picture_.constBits()),
                                     picture_.width(), picture_.height(),
                                     static_cast<int>(picture_.bytesPerLine() / 4)};
      blocks_ = raster::OccupiedBlocks(rows);
      outline_ = raster::OutlineOf(rows);
    }
  }
  const QImage& picture() const { return picture_; }
  // Where the picture is not transparent, for the resampler; null when not known.
  const std::int32_t* blocks() const { return blocks_.empty() ? nullptr : blocks_.data(); }
  // Where a draw of the picture can change a face; null when not known.
  const std::shared_ptr<const raster::PictureOutline>& outline() const { return outline_; }

 private:
  QImage picture_;
  std::vector<std::int32_t> blocks_;
  std::shared_ptr<const raster::PictureOutline> outline_;
};

}  // namespace platform
