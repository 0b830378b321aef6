#include "platform/qt/FacePaint.h"

#include "platform/Surface.h"
#include "platform/qt/Image.h"

#include <QTransform>

#include <vector>

namespace platform {

namespace {

// Qt's own steps, as the turn is defined: turned, then moved.
QTransform WorldOf(const FaceTurn& turn) {
  QTransform world;
  world.rotate(turn.degrees);
  return world * QTransform::fromTranslate(turn.dx, turn.dy);
}

}  // namespace

bool PlaceDraw(const FaceDraw& draw, PlacedPicture* placed) {
  if (draw.picture == nullptr || draw.picture->picture().isNull()) return false;
  const QImage& picture = draw.picture->picture();
  const QRectF target(draw.x, draw.y, draw.width, draw.height);
  const QTransform world = WorldOf(draw.turn);
  // A pixel more all round: bilinear filtering lets a picture fade out half a pixel past its edge.
  placed->reach = world.mapRect(target).toAlignedRect().adjusted(-1, -1, 1, 1);
  // From face pixels back to picture pixels: the inverse of the picture's rectangle scaled into
  // the target and carried by the turn. Without one the draw puts down no pixels.
  const QTransform place =
      QTransform::fromScale(target.width() / picture.width(), target.height() / picture.height()) *
      QTransform::fromTranslate(target.x(), target.y()) * world;
  bool invertible = false;
  const QTransform back = place.inverted(&invertible);
  if (!invertible || !back.isAffine()) return false;
  placed->map = {back.m11(), back.m12(), back.m21(), back.m22(), back.dx(), back.dy()};
  placed->source = {reinterpret_cast<const std::uint32_t*>(picture.constBits()), picture.width(),
                    picture.height(), static_cast<int>(picture.bytesPerLine() / 4),
                    draw.picture->blocks()};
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

}  // namespace platform
