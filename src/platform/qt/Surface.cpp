#include "platform/Surface.h"

#include "raster/Resample.h"
#include "platform/qt/ImageQt.h"
#include "platform/qt/SurfaceQt.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

bool PlaceDraw(const FaceDraw& draw, PlacedPicture* placed) {
  if (draw.picture == nullptr || draw.picture->isNull()) return false;
  const QImage& picture = *draw.picture;
  // A pixel more all round: bilinear filtering lets a picture fade out half a pixel past its edge.
  placed->reach = draw.world.mapRect(draw.target).toAlignedRect().adjusted(-1, -1, 1, 1);
  // From face pixels back to picture pixels: the inverse of the picture's rectangle scaled into
  // the target and carried by the world transform. Without one the draw puts down no pixels.
  const QTransform place = QTransform::fromScale(draw.target.width() / picture.width(),
                                                 draw.target.height() / picture.height()) *
                           QTransform::fromTranslate(draw.target.x(), draw.target.y()) * draw.world;
  bool invertible = false;
  const QTransform back = place.inverted(&invertible);
  if (!invertible || !back.isAffine()) return false;
  placed->map = {back.m11(), back.m12(), back.m21(), back.m22(), back.dx(), back.dy()};
  placed->source = {reinterpret_cast<const std::uint32_t*>(picture.constBits()), picture.width(),
                    picture.height(), static_cast<int>(picture.bytesPerLine() / 4), draw.blocks};
  return true;
}

void PaintFaceDraw(QImage& face, const FaceDraw& draw, const QRegion& area, bool copy) {
  PlacedPicture placed;
  if (face.isNull() || !PlaceDraw(draw, &placed)) return;
  const QRegion covered = area & placed.reach & face.rect();
  if (covered.isEmpty()) return;
  std::vector<raster::PixelRect> rects;
  rects.reserve(static_cast<std::size_t>(covered.rectCount()));
  for (const QRect& r : covered)
    rects.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  raster::DrawResampled(PixelRowsOf(face), placed.source, placed.map, rects.data(), rects.size(),
                        copy);
}

// The resampler's taps reach half a pixel past a pixel's edge; a whole one leaves room for its
// fixed-point rounding.
double DrawReach() { return 1; }

Surface::Impl::Impl(int w, int h) : width(w), height(h) {
  if (w <= 0 || h <= 0) return;
  image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return;
  image.fill(Qt::transparent);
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
  const FaceDraw draw{&image.picture(),
                      image.picture().cacheKey(),
                      QRectF(x, y, width, height),
                      impl_->world,
                      image.blocks(),
                      image.outline()};
  if (impl_->record != nullptr) {
    impl_->record->push_back(draw);
    return;
  }
  if (impl_->image.isNull()) return;
  PaintFaceDraw(impl_->image, draw, QRegion(impl_->image.rect()), impl_->untouched);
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
