#include "platform/Surface.h"

#include "platform/qt/ImageQt.h"
#include "platform/qt/SurfaceQt.h"

#include <QString>
#include <QTransform>

namespace platform {

Surface::Impl::Impl(int w, int h) : width(w), height(h) {
  if (w <= 0 || h <= 0) return;
  image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return;
  image.fill(Qt::transparent);
  painter = std::make_unique<QPainter>(&image);
  // The resampling of rotated needles: bilinear, like GDI+'s default.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter->setRenderHint(QPainter::Antialiasing, false);
}

Surface::Impl::~Impl() = default;

QImage Surface::Impl::TakeImage() {
  painter.reset();
  return std::move(image);
}

Surface::Surface(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
Surface::Surface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Surface::~Surface() = default;

bool Surface::HasPixels() const { return !impl_->image.isNull(); }
int Surface::Width() const { return impl_->width; }
int Surface::Height() const { return impl_->height; }

void Surface::DrawImage(const Image& image, int x, int y, int width, int height) {
  if (!impl_->painter || image.picture().isNull()) return;
  QPainter& painter = *impl_->painter;
  const QRectF target(x, y, width, height);
  const QTransform world = painter.worldTransform();
  const QRect area = world.mapRect(target).toAlignedRect() & impl_->image.rect();
  // Over pixels that are all still transparent, source-over is a plain copy: the dial's case.
  if (impl_->untouched) painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (int top = area.top(); top <= area.bottom(); top += BAND_ROWS) {
    painter.resetTransform();  // the clip is given in surface pixels
    painter.setClipRect(QRect(area.left(), top, area.width(), BAND_ROWS));
    painter.setWorldTransform(world);
    painter.drawImage(target, image.picture());
  }
  painter.setClipping(false);
  if (impl_->untouched) painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  impl_->untouched = false;
}

// QTransform composes left to right: `a * b` applies a, then b, which is what appending means.
void Surface::RotateWorld(float degrees) {
  if (!impl_->painter) return;
  QTransform step;
  step.rotate(degrees);
  impl_->painter->setWorldTransform(impl_->painter->worldTransform() * step);
}

void Surface::TranslateWorld(float dx, float dy) {
  if (!impl_->painter) return;
  impl_->painter->setWorldTransform(impl_->painter->worldTransform() *
                                    QTransform::fromTranslate(dx, dy));
}

void Surface::ResetWorld() {
  if (impl_->painter) impl_->painter->resetTransform();
}

std::uint32_t Surface::PixelAt(int x, int y) const {
  if (!HasPixels() || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return 0;
  return reinterpret_cast<const std::uint32_t*>(impl_->image.constScanLine(y))[x];
}

bool Surface::SavePng(const std::wstring& path) const {
  if (!HasPixels()) return false;
  return impl_->image.convertToFormat(QImage::Format_ARGB32)
      .save(QString::fromStdWString(path), "PNG");
}

}  // namespace platform
