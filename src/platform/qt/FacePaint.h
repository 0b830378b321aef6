#pragma once
// A face's draws painted into premultiplied ARGB images by the clock's own resampler: each pixel
// follows from its place alone, so a face painted in parts equals one painted whole.

#include "platform/FaceFrame.h"
#include "raster/Resample.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>

namespace platform {

// A draw as the resampler takes it: its picture, the map from face pixels back to the picture's,
// and the face pixels it can reach.
struct PlacedPicture {
  raster::PictureRows source;
  raster::FaceToPictureMap map;
  QRect reach;
};
// False when the draw puts down no pixels.
bool PlaceDraw(const FaceDraw& draw, PlacedPicture* placed);

// Paints the draw into the pixels of `area` (face pixels) of a face: a copy for the first draw of
// a face, blended source-over for the later ones, resampled bilinearly.
void PaintFaceDraw(QImage& face, const FaceDraw& draw, const QRegion& area, bool copy);

// A premultiplied ARGB image's pixels as the resampler takes them.
inline raster::PixelRows PixelRowsOf(QImage& image) {
  return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
          static_cast<int>(image.bytesPerLine() / 4)};
}

}  // namespace platform
