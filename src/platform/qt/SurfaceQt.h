#pragma once

#include "raster/FaceArea.h"
#include "raster/Resample.h"
#include "platform/Surface.h"

#include <QImage>
#include <QRegion>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One picture drawn onto a face: where it went and through which transform. `key` names the
// picture's pixels (QImage::cacheKey, never reused for other pixels), so a draw can be told
// equal to the same draw on an earlier face after `picture` is gone.
struct FaceDraw {
  const QImage* picture = nullptr;
  qint64 key = 0;
  QRectF target;
  QTransform world;
  // The picture's marked blocks (Image::blocks), gone with it; null to look at every pixel.
  const std::int32_t* blocks = nullptr;
  // The picture's outline (Image::outline), kept past it for the change from this face to the
  // next; null for the whole rectangle.
  std::shared_ptr<const raster::PictureOutline> outline;

  bool SameAs(const FaceDraw& other) const {
    return key == other.key && target == other.target && world == other.world;
  }
};

// Paints the draw into the pixels of `area` (face pixels) of a premultiplied ARGB face: a copy for
// the first draw of a face, blended source-over for the later ones, resampled bilinearly. Each
// pixel's value depends on the draw alone, never on where `area` cuts it, so a face painted in
// parts equals one painted whole.
void PaintFaceDraw(QImage& face, const FaceDraw& draw, const QRegion& area, bool copy);

// A draw as the resampler takes it: its picture, the map from face pixels back to the picture's,
// and the face pixels it can reach.
struct PlacedPicture {
  raster::PictureRows source;
  raster::FaceToPictureMap map;
  QRect reach;
};
// False when the draw puts down no pixels.
bool PlaceDraw(const FaceDraw& draw, PlacedPicture* placed);

// A premultiplied ARGB image's pixels as the resampler takes them.
inline raster::PixelRows PixelRowsOf(QImage& image) {
  return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
          static_cast<int>(image.bytesPerLine() / 4)};
}

struct Surface::Impl {
  // A surface with pixels of its own, cleared to transparent.
  Impl(int width, int height);
  // A window's surface: draws are kept in *record for the window to paint where they change.
  Impl(int width, int height, std::vector<FaceDraw>* record);
  ~Impl();

  int width = 0;
  int height = 0;
  QImage image;
  std::vector<FaceDraw>* record = nullptr;
  QTransform world;
  // True until the first draw: every pixel is still the cleared transparent black.
  bool untouched = true;
};

}  // namespace platform
