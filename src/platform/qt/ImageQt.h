#pragma once
// The Linux image: a QImage in premultiplied ARGB32, null when the bytes did not decode.

#include "platform/Resample.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace platform {

class Image {
 public:
  explicit Image(QImage picture) : picture_(std::move(picture)) {
    if (!picture_.isNull() && picture_.format() == QImage::Format_ARGB32_Premultiplied) {
      blocks_ = OccupiedBlocks({reinterpret_cast<const std::uint32_t*>(picture_.constBits()),
                                picture_.width(), picture_.height(),
                                static_cast<int>(picture_.bytesPerLine() / 4)});
    }
  }
  const QImage& picture() const { return picture_; }
  // Where the picture is not transparent, for the resampler; null when not known.
  const std::int32_t* blocks() const { return blocks_.empty() ? nullptr : blocks_.data(); }

 private:
  QImage picture_;
  std::vector<std::int32_t> blocks_;
};

}  // namespace platform
