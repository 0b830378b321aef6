#pragma once
// The Linux image: a QImage in premultiplied ARGB32, null when the bytes did not decode.

#include <QImage>

namespace platform {

class Image {
 public:
  explicit Image(QImage picture) : picture_(std::move(picture)) {}
  const QImage& picture() const { return picture_; }

 private:
  QImage picture_;
};

}  // namespace platform
