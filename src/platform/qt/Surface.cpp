#include "platform/Surface.h"

#include "platform/FaceFrame.h"
#include "platform/qt/FacePaint.h"

#include <QString>

#include <cstdint>

namespace platform {

struct Surface::Impl {
  int width = 0;
  int height = 0;
  QImage image;
  // True until the first draw: every pixel is still the cleared transparent black.
  bool untouched = true;
};

Surface::Surface(int width, int height) : impl_(std::make_unique<Impl>()) {
  impl_->width = width;
  impl_->height = height;
  if (width <= 0 || height <= 0) return;
  impl_->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (!impl_->image.isNull()) impl_->image.fill(Qt::transparent);
}

Surface::~Surface() = default;

bool Surface::HasPixels() const { return !impl_->image.isNull(); }

void Surface::Paint(const FaceFrame& frame) {
  if (impl_->image.isNull()) return;
  const QRegion all(impl_->image.rect());
  for (const FaceDraw& draw : frame.draws) {
    PaintFaceDraw(impl_->image, draw, all, impl_->untouched);
    impl_->untouched = false;
  }
}

std::uint32_t PixelAt(const Surface& surface, int x, int y) {
  const Surface::Impl& impl = *surface.impl_;
  if (impl.image.isNull() || x < 0 || y < 0 || x >= impl.width || y >= impl.height) return 0;
  return reinterpret_cast<const std::uint32_t*>(impl.image.constScanLine(y))[x];
}

bool Surface::SavePng(const std::wstring& path) const {
  if (impl_->image.isNull()) return false;
  return impl_->image.convertToFormat(QImage::Format_ARGB32)
      .save(QString::fromStdWString(path), "PNG");
}

}  // namespace platform
