#include "platform/FaceArea.h"

#include <algorithm>
#include <cmath>

namespace platform {

bool PlacedDraw::SameAs(const PlacedDraw& other) const {
  if (key != other.key) return false;
  for (int i = 0; i < 4; ++i) {
    if (quad.corners[i].x != other.quad.corners[i].x ||
        quad.corners[i].y != other.quad.corners[i].y) {
      return false;
    }
  }
  return true;
}

ColumnSpan QuadColumns(const FaceQuad& quad, int top, int bottom, int width) {
  const double y0 = top;
  const double y1 = bottom;
  double low = INFINITY;
  double high = -INFINITY;
  const auto take = [&](double x) {
    low = std::min(low, x);
    high = std::max(high, x);
  };
  // The quad is convex: its x extent within the band is reached at a corner inside the band or
  // where an edge crosses one of the band's edges.
  for (int i = 0; i < 4; ++i) {
    const FacePoint& a = quad.corners[i];
    const FacePoint& b = quad.corners[(i + 1) % 4];
    if (a.y >= y0 && a.y <= y1) take(a.x);
    for (const double y : {y0, y1}) {
      if ((a.y - y) * (b.y - y) < 0) take(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
  }
  // NaN corners and a band the quad misses both leave low > high.
  if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) return {};
  ColumnSpan span;
  span.left = static_cast<int>(std::max(0.0, std::floor(low) - 1));
  span.right = static_cast<int>(std::min(static_cast<double>(width), std::ceil(high) + 2));
  return span;
}

std::vector<PixelRect> ChangedArea(const std::vector<PlacedDraw>& before,
                                   const std::vector<PlacedDraw>& after, int width, int height) {
  std::vector<const FaceQuad*> differing;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool had = i < before.size();
    const bool has = i < after.size();
    if (had && has && before[i].SameAs(after[i])) continue;
    if (had) differing.push_back(&before[i].quad);
    if (has) differing.push_back(&after[i].quad);
  }
  std::vector<PixelRect> area;
  if (differing.empty() || width <= 0 || height <= 0) return area;
  std::vector<ColumnSpan> spans;
  for (int top = 0; top < height; top += FACE_BAND_ROWS) {
    const int bottom = std::min(height, top + FACE_BAND_ROWS);
    spans.clear();
    for (const FaceQuad* quad : differing) {
      const ColumnSpan span = QuadColumns(*quad, top, bottom, width);
      if (!span.Empty()) spans.push_back(span);
    }
    std::sort(spans.begin(), spans.end(),
              [](const ColumnSpan& a, const ColumnSpan& b) { return a.left < b.left; });
    const std::size_t first = area.size();
    for (const ColumnSpan& span : spans) {
      if (area.size() > first && span.left <= area.back().right) {
        area.back().right = std::max(area.back().right, span.right);
      } else {
        area.push_back({span.left, top, span.right, bottom});
      }
    }
  }
  return area;
}

PixelRect Bounds(const std::vector<PixelRect>& area) {
  if (area.empty()) return {};
  PixelRect bounds = area.front();
  for (const PixelRect& r : area) {
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  return bounds;
}

}  // namespace platform
