#include "platform/qt/FaceChange.h"

#include <QPointF>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {

// Rows are taken in bands this tall: tight enough that a slanted needle's footprint stays
// narrow, few enough that the regions stay small.
constexpr int CHANGE_BAND_ROWS = 16;

struct Columns {
  int left = INT_MAX;
  int right = INT_MIN;
  bool Empty() const { return left > right; }
  void Add(const Columns& other) {
    left = std::min(left, other.left);
    right = std::max(right, other.right);
  }
  bool Meets(const Columns& other) const {
    return !Empty() && !other.Empty() && left <= other.right && other.left <= right;
  }
};

// The columns of rows [top, bottom] that the draw can touch: the x extent of its mapped target
// (a convex quadrilateral) between the band's edges, a pixel more at each side for the
// resampling, within the face.
Columns BandColumns(const FaceDraw& draw, int top, int bottom, int width) {
  const QPointF corners[4] = {draw.world.map(draw.target.topLeft()),
                              draw.world.map(draw.target.topRight()),
                              draw.world.map(draw.target.bottomRight()),
                              draw.world.map(draw.target.bottomLeft())};
  const double y0 = top;
  const double y1 = bottom + 1.0;
  double low = INFINITY;
  double high = -INFINITY;
  const auto take = [&](double x) {
    low = std::min(low, x);
    high = std::max(high, x);
  };
  for (int i = 0; i < 4; ++i) {
    const QPointF& a = corners[i];
    const QPointF& b = corners[(i + 1) % 4];
    if (a.y() >= y0 && a.y() <= y1) take(a.x());
    for (const double y : {y0, y1}) {
      if ((a.y() - y) * (b.y() - y) < 0) take(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()));
    }
  }
  Columns columns;
  if (!(low <= high)) return columns;
  columns.left = std::max(0, static_cast<int>(std::floor(low)) - 1);
  columns.right = std::min(width - 1, static_cast<int>(std::ceil(high)) + 1);
  return columns;
}

}  // namespace

FaceChange FindFaceChange(const std::vector<FaceDraw>& before, const std::vector<FaceDraw>& after,
                          QSize face) {
  std::vector<const FaceDraw*> differing;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool had = i < before.size();
    const bool has = i < after.size();
    if (had && has && before[i].SameAs(after[i])) continue;
    if (had) differing.push_back(&before[i]);
    if (has) differing.push_back(&after[i]);
  }
  FaceChange change;
  if (differing.empty()) return change;
  // A first draw that is a plain copy covering the face (the dial) may be cut anywhere.
  const bool copiedFirst = !after.empty() && after.front().world.isIdentity() &&
                           after.front().target == QRectF(QPointF(0, 0), QSizeF(face));
  std::vector<QRect> changed;
  std::vector<QRect> painted;
  // Painted a block of BAND_ROWS rows at a time, each block one rectangle, so every draw is
  // clipped to a plain rectangle; what changed is kept finer, for the window system.
  for (int block = 0; block < face.height(); block += 44) {
    const int blockBottom = std::min(face.height(), block + 44) - 1;
    Columns reach;
    for (int top = block; top <= blockBottom; top += CHANGE_BAND_ROWS) {
      const int bottom = std::min(blockBottom, top + CHANGE_BAND_ROWS - 1);
      Columns band;
      for (const FaceDraw* draw : differing) band.Add(BandColumns(*draw, top, bottom, face.width()));
      if (band.Empty()) continue;
      changed.emplace_back(band.left, top, band.right - band.left + 1, bottom - top + 1);
      reach.Add(band);
    }
    if (reach.Empty()) continue;
    // Widening can bring in another draw; go round until nothing more is met.
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = copiedFirst ? 1 : 0; i < after.size(); ++i) {
        const Columns draw = BandColumns(after[i], block, blockBottom, face.width());
        if (reach.Meets(draw) && (draw.left < reach.left || draw.right > reach.right)) {
          reach.Add(draw);
          grew = true;
        }
      }
    }
    painted.emplace_back(reach.left, block, reach.right - reach.left + 1, blockBottom - block + 1);
  }
  change.changed.setRects(changed.data(), static_cast<int>(changed.size()));
  change.painted.setRects(painted.data(), static_cast<int>(painted.size()));
  return change;
}

}  // namespace platform
