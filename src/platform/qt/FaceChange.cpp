#include "platform/qt/FaceChange.h"

#include <QPointF>

#include <algorithm>

namespace platform {

namespace {

// Painted this many rows at a time, each block one rectangle, so every draw is clipped to a
// plain rectangle: whole bands of the change, and fewer rows than Qt hands to its thread pool.
constexpr int PAINT_BLOCK_ROWS = 3 * FACE_BAND_ROWS;

bool Meets(const ColumnSpan& a, const ColumnSpan& b) {
  return !a.Empty() && !b.Empty() && a.left < b.right && b.left < a.right;
}

void Widen(ColumnSpan& reach, const ColumnSpan& span) {
  if (span.Empty()) return;
  if (reach.Empty()) {
    reach = span;
    return;
  }
  reach.left = std::min(reach.left, span.left);
  reach.right = std::max(reach.right, span.right);
}

}  // namespace

PlacedDraw PlacedOf(const FaceDraw& draw) {
  const QPointF corners[4] = {draw.world.map(draw.target.topLeft()),
                              draw.world.map(draw.target.topRight()),
                              draw.world.map(draw.target.bottomRight()),
                              draw.world.map(draw.target.bottomLeft())};
  PlacedDraw placed;
  placed.key = draw.key;
  for (int i = 0; i < 4; ++i) placed.quad.corners[i] = {corners[i].x(), corners[i].y()};
  return placed;
}

FaceChange FindFaceChange(const std::vector<FaceDraw>& before, const std::vector<FaceDraw>& after,
                          QSize face) {
  std::vector<PlacedDraw> had;
  std::vector<PlacedDraw> has;
  for (const FaceDraw& draw : before) had.push_back(PlacedOf(draw));
  for (const FaceDraw& draw : after) has.push_back(PlacedOf(draw));
  FaceChange change;
  const std::vector<PixelRect> area = ChangedArea(had, has, face.width(), face.height());
  if (area.empty()) return change;
  std::vector<QRect> changed;
  changed.reserve(area.size());
  for (const PixelRect& r : area) changed.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
  change.changed.setRects(changed.data(), static_cast<int>(changed.size()));

  // A first draw that is a plain copy covering the face (the dial) may be cut anywhere.
  const bool copiedFirst = !after.empty() && after.front().world.isIdentity() &&
                           after.front().target == QRectF(QPointF(0, 0), QSizeF(face));
  std::vector<QRect> painted;
  std::size_t next = 0;
  for (int block = 0; block < face.height() && next < area.size(); block += PAINT_BLOCK_ROWS) {
    const int blockEnd = std::min(face.height(), block + PAINT_BLOCK_ROWS);
    ColumnSpan reach;
    for (; next < area.size() && area[next].top < blockEnd; ++next) {
      Widen(reach, {area[next].left, area[next].right});
    }
    if (reach.Empty()) continue;
    // Widening can bring in another draw; go round until nothing more is met.
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = copiedFirst ? 1 : 0; i < has.size(); ++i) {
        const ColumnSpan draw = QuadColumns(has[i].quad, block, blockEnd, face.width());
        if (Meets(reach, draw) && (draw.left < reach.left || draw.right > reach.right)) {
          Widen(reach, draw);
          grew = true;
        }
      }
    }
    painted.emplace_back(reach.left, block, reach.right - reach.left, blockEnd - block);
  }
  change.painted.setRects(painted.data(), static_cast<int>(painted.size()));
  return change;
}

}  // namespace platform
