#include "platform/qt/FaceChange.h"

#include "platform/qt/WindowShape.h"

#include <QPointF>

#include <algorithm>

namespace platform {

PlacedDraw PlacedOf(const FaceDraw& draw) {
  const QPointF corners[4] = {
      draw.world.map(draw.target.topLeft()), draw.world.map(draw.target.topRight()),
      draw.world.map(draw.target.bottomRight()), draw.world.map(draw.target.bottomLeft())};
  PlacedDraw placed;
  placed.key = draw.key;
  for (int i = 0; i < 4; ++i) placed.quad.corners[i] = {corners[i].x(), corners[i].y()};
  return placed;
}

QRegion FindFaceChange(const std::vector<FaceDraw>& before, const std::vector<FaceDraw>& after,
                       QSize face) {
  std::vector<PlacedDraw> had;
  std::vector<PlacedDraw> has;
  for (const FaceDraw& draw : before) had.push_back(PlacedOf(draw));
  for (const FaceDraw& draw : after) has.push_back(PlacedOf(draw));
  std::vector<QRect> rects;
  for (const PixelRect& r : ChangedArea(had, has, face.width(), face.height())) {
    rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // Banded as setRects takes it, with no merging afresh.
  QRegion changed;
  changed.setRects(rects.data(), static_cast<int>(rects.size()));
  return changed;
}

QRegion HeldDifference(const QImage& face, const QImage& held, const QRegion& area, bool shaped,
                       bool* shapeChanged) {
  *shapeChanged = false;
  std::vector<QRect> rects;
  for (const QRect& rect : area& face.rect()) {
    int left = rect.right() + 1;
    int right = rect.left() - 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(face.constScanLine(y));
      const auto* out = reinterpret_cast<const std::uint32_t*>(held.constScanLine(y));
      // What the window system holds of a shaped window is fully opaque or 0, and such a pixel
      // is its own shaped value: a face pixel equal to it shows the same.
      const auto same = [&](int x) {
        return in[x] == out[x] || (shaped && ShapedPixel(in[x]) == out[x]);
      };
      if (std::equal(in + rect.left(), in + rect.right() + 1, out + rect.left())) continue;
      int first = rect.left();
      while (first <= rect.right() && same(first)) ++first;
      if (first > rect.right()) continue;
      int last = rect.right();
      while (same(last)) --last;
      for (int x = first; shaped && !*shapeChanged && x <= last; ++x) {
        // Hidden (ShapedPixel 0) exactly when less than half opaque.
        *shapeChanged = ((in[x] >> 24) < 128) != (out[x] == 0);
      }
      left = std::min(left, first);
      right = std::max(right, last);
    }
    if (right >= left) rects.emplace_back(left, rect.top(), right - left + 1, rect.height());
  }
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace platform
