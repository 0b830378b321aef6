#include "platform/Surface.h"

#include "platform/qt/ImageQt.h"
#include "platform/qt/SurfaceQt.h"

#include <QString>

namespace platform {

void PrepareFacePainter(QPainter& painter) {
  // The resampling of rotated needles: bilinear, like GDI+'s default.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void PaintFaceDraw(QPainter& painter, const FaceDraw& draw, const QRect& area, bool copy) {
  const QRect covered = area & draw.world.mapRect(draw.target).toAlignedRect();
  if (covered.isEmpty()) return;
  // Over pixels that are all still transparent, source-over is a plain copy: the dial's case.
  painter.setCompositionMode(copy ? QPainter::CompositionMode_Source
                                  : QPainter::CompositionMode_SourceOver);
  for (int top = covered.top(); top <= covered.bottom(); top += BAND_ROWS) {
    painter.resetTransform();  // the clip is given in face pixels
    painter.setClipRect(QRect(covered.left(), top, covered.width(),
                              std::min(BAND_ROWS, covered.bottom() + 1 - top)));
    painter.setWorldTransform(draw.world);
    painter.drawImage(draw.target, *draw.picture);
  }
  painter.setClipping(false);
  painter.resetTransform();
}

Surface::Impl::Impl(int w, int h) : width(w), height(h) {
  if (w <= 0 || h <= 0) return;
  image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return;
  image.fill(Qt::transparent);
  painter = std::make_unique<QPainter>(&image);
  PrepareFacePainter(*painter);
}

Surface::Impl::Impl(int w, int h, std::vector<FaceDraw>* kept) : width(w), height(h) {
  if (w > 0 && h > 0) record = kept;
}

Surface::Impl::~Impl() = default;

Surface::Surface(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
Surface::Surface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Surface::~Surface() = default;

bool Surface::HasPixels() const { return impl_->record != nullptr || !impl_->image.isNull(); }
int Surface::Width() const { return impl_->width; }
int Surface::Height() const { return impl_->height; }

void Surface::DrawImage(const Image& image, int x, int y, int width, int height) {
  if (image.picture().isNull()) return;
  const FaceDraw draw{&image.picture(), image.picture().cacheKey(), QRectF(x, y, width, height),
                      impl_->world};
  if (impl_->record != nullptr) {
    impl_->record->push_back(draw);
    return;
  }
  if (!impl_->painter) return;
  PaintFaceDraw(*impl_->painter, draw, impl_->image.rect(), impl_->untouched);
  impl_->untouched = false;
}

// QTransform composes left to right: `a * b` applies a, then b, which is what appending means.
void Surface::RotateWorld(float degrees) {
  QTransform step;
  step.rotate(degrees);
  impl_->world = impl_->world * step;
}

void Surface::TranslateWorld(float dx, float dy) {
  impl_->world = impl_->world * QTransform::fromTranslate(dx, dy);
}

void Surface::ResetWorld() { impl_->world.reset(); }

std::uint32_t Surface::PixelAt(int x, int y) const {
  if (impl_->image.isNull() || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return 0;
  return reinterpret_cast<const std::uint32_t*>(impl_->image.constScanLine(y))[x];
}

bool Surface::SavePng(const std::wstring& path) const {
  if (impl_->image.isNull()) return false;
  return impl_->image.convertToFormat(QImage::Format_ARGB32)
      .save(QString::fromStdWString(path), "PNG");
}

}  // namespace platform
