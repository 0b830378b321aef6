#include "raster/FaceArea.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace raster {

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

namespace {

// Columns [left, right) of a band of rows; empty when left >= right.
struct ColumnSpan {
  int left = 0;
  int right = 0;
  bool Empty() const { return left >= right; }
};

// The columns of rows [top, bottom) that a bilinear draw onto `quad` can touch: the quad's x
// extent between the band's edges, a pixel more at each side for the resampling, within
// [0, width).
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

}  // namespace

std::shared_ptr<const PictureOutline> OutlineOf(const PictureRows& picture) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return nullptr;
  auto outline = std::make_shared<PictureOutline>();
  outline->width = picture.width;
  outline->height = picture.height;
  std::vector<PixelRect>& pieces = outline->pieces;
  // The columns every strip of the last piece holds: a strip joins the piece while no edge of
  // the piece lies more than OUTLINE_SLACK columns outside any of its strips.
  int innerLeft = 0;
  int innerRight = 0;
  for (int top = 0; top < picture.height; top += OUTLINE_STRIP_ROWS) {
    const int bottom = std::min(picture.height, top + OUTLINE_STRIP_ROWS);
    int left = picture.width;
    int right = 0;
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride;
      // Only what lies outside the columns found so far needs a look.
      int first = 0;
      while (first < left && row[first] == 0) ++first;
      left = std::min(left, first);
      int last = picture.width;
      while (last > right && row[last - 1] == 0) --last;
      right = std::max(right, last);
    }
    if (left >= right) continue;
    PixelRect* const above = pieces.empty() ? nullptr : &pieces.back();
    if (above != nullptr && above->bottom == top &&
        std::max(innerLeft, left) - std::min(above->left, left) <= OUTLINE_SLACK &&
        std::max(above->right, right) - std::min(innerRight, right) <= OUTLINE_SLACK) {
      *above = {std::min(above->left, left), above->top, std::max(above->right, right), bottom};
      innerLeft = std::max(innerLeft, left);
      innerRight = std::min(innerRight, right);
    } else {
      pieces.push_back({left, top, right, bottom});
      innerLeft = left;
      innerRight = right;
    }
  }
  // As a draw takes each piece: a pixel or two wider all round.
  constexpr int widened = 2 * 2;
  double covered = 0;
  for (const PixelRect& p : pieces) {
    covered += static_cast<double>(p.right - p.left + widened) * (p.bottom - p.top + widened);
  }
  if (covered >= static_cast<double>(picture.width) * picture.height) {
    pieces.assign(1, {0, 0, picture.width, picture.height});
  }
  return outline;
}

namespace {

// The quads a draw can put colour in: its outline's pieces, or its whole rectangle, each
// `reach` wider all round along the picture's own axes.
void AddFootprint(const PlacedDraw& draw, double reach, std::vector<FaceQuad>* quads) {
  const FacePoint* c = draw.quad.corners;
  const PictureOutline* outline = draw.outline.get();
  // Without an outline the rectangle counts as a picture of one pixel, its margin face pixels.
  const double width = outline != nullptr ? outline->width : 1;
  const double height = outline != nullptr ? outline->height : 1;
  const FacePoint across{(c[1].x - c[0].x) / width, (c[1].y - c[0].y) / width};
  const FacePoint down{(c[3].x - c[0].x) / height, (c[3].y - c[0].y) / height};
  // In picture pixels, and never less than that in face pixels.
  const auto margin = [&](const FacePoint& step) {
    const double length = std::hypot(step.x, step.y);
    if (!(length > 0)) return reach;
    return outline != nullptr ? reach * std::max(1.0, 1 / length) : reach / length;
  };
  const double marginAcross = margin(across);
  const double marginDown = margin(down);
  const auto at = [&](double u, double v) {
    return FacePoint{c[0].x + across.x * u + down.x * v, c[0].y + across.y * u + down.y * v};
  };
  const auto add = [&](double left, double top, double right, double bottom) {
    left -= marginAcross;
    right += marginAcross;
    top -= marginDown;
    bottom += marginDown;
    quads->push_back({{at(left, top), at(right, top), at(right, bottom), at(left, bottom)}});
  };
  if (outline == nullptr) {
    add(0, 0, 1, 1);
    return;
  }
  for (const PixelRect& p : outline->pieces) add(p.left, p.top, p.right, p.bottom);
}

}  // namespace

std::vector<PixelRect> ChangedArea(const std::vector<PlacedDraw>& before,
                                   const std::vector<PlacedDraw>& after, int width, int height,
                                   double reach) {
  std::vector<FaceQuad> quads;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool had = i < before.size();
    const bool has = i < after.size();
    if (had && has && before[i].SameAs(after[i])) continue;
    if (had) AddFootprint(before[i], reach, &quads);
    if (has) AddFootprint(after[i], reach, &quads);
  }
  std::vector<PixelRect> area;
  if (quads.empty() || width <= 0 || height <= 0) return area;
  // Each quad's columns in each band it meets, then band by band left to right.
  struct BandSpan {
    int band;
    ColumnSpan span;
  };
  std::vector<BandSpan> spans;
  const int bands = (height + FACE_BAND_ROWS - 1) / FACE_BAND_ROWS;
  for (const FaceQuad& quad : quads) {
    double top = INFINITY;
    double bottom = -INFINITY;
    for (const FacePoint& corner : quad.corners) {
      top = std::min(top, corner.y);
      bottom = std::max(bottom, corner.y);
    }
    // Not a number, or off the face above or below.
    if (!(top <= bottom) || bottom < 0 || top > height) continue;
    const int first = static_cast<int>(std::max(0.0, std::floor(top / FACE_BAND_ROWS)));
    const int last = static_cast<int>(std::min(bands - 1.0, std::floor(bottom / FACE_BAND_ROWS)));
    for (int band = first; band <= last; ++band) {
      const int y0 = band * FACE_BAND_ROWS;
      const ColumnSpan span = QuadColumns(quad, y0, std::min(height, y0 + FACE_BAND_ROWS), width);
      if (!span.Empty()) spans.push_back({band, span});
    }
  }
  // Band by band (a count of each band's spans places them), then left to right within one.
  std::vector<std::size_t> starts(static_cast<std::size_t>(bands) + 1, 0);
  for (const BandSpan& s : spans) ++starts[static_cast<std::size_t>(s.band) + 1];
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<ColumnSpan> byBand(spans.size());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const BandSpan& s : spans) byBand[next[static_cast<std::size_t>(s.band)]++] = s.span;
  for (int band = 0; band < bands; ++band) {
    const auto first = byBand.begin() + static_cast<std::ptrdiff_t>(starts[band]);
    const auto last = byBand.begin() + static_cast<std::ptrdiff_t>(starts[band + 1]);
    std::sort(first, last,
              [](const ColumnSpan& a, const ColumnSpan& b) { return a.left < b.left; });
    const int y0 = band * FACE_BAND_ROWS;
    const std::size_t opened = area.size();
    for (auto span = first; span != last; ++span) {
      if (area.size() > opened && span->left <= area.back().right) {
        area.back().right = std::max(area.back().right, span->right);
      } else {
        area.push_back({span->left, y0, span->right, std::min(height, y0 + FACE_BAND_ROWS)});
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

}  // namespace raster
