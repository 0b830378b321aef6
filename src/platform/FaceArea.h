#pragma once
// Which face pixels a redraw must cover between two faces, from the draws alone: each draw is a
// picture placed on the face through an affine transform, so its footprint is the quadrilateral
// its picture's rectangle maps to. Pure arithmetic, the same on both platforms.

#include "platform/PixelRect.h"

#include <cstdint>
#include <vector>

namespace platform {

struct FacePoint {
  double x = 0;
  double y = 0;
};

// A picture's rectangle mapped onto the face: its four corners in order round its edge.
struct FaceQuad {
  FacePoint corners[4];
};

// One draw as the change finding sees it. `key` names the picture's pixels and is never reused
// for other pixels; two draws with the same key and the same quad put the same pixels down.
struct PlacedDraw {
  std::int64_t key = 0;
  FaceQuad quad;

  bool SameAs(const PlacedDraw& other) const;
};

// Rows are taken in bands this tall: tight enough that a slanted needle's footprint stays
// narrow, few enough that the area stays a short list.
constexpr int FACE_BAND_ROWS = 16;

// Columns [left, right) of a band of rows; empty when left >= right.
struct ColumnSpan {
  int left = 0;
  int right = 0;
  bool Empty() const { return left >= right; }
};

// The columns of rows [top, bottom) that a bilinear draw onto `quad` can touch: the quad's x
// extent between the band's edges, a pixel more at each side for the resampling, within
// [0, width).
ColumnSpan QuadColumns(const FaceQuad& quad, int top, int bottom, int width);

// The face pixels (width x height) that can differ between the face `before` makes and the one
// `after` makes, each face its draws in order over the ones before: what every draw that differs
// covered before or covers now. Draws are compared by position in the list. The rectangles come
// in bands of FACE_BAND_ROWS rows, top to bottom, and within a band left to right, apart and not
// touching: a needle's footprint, not its bounding box. Empty when nothing differs.
std::vector<PixelRect> ChangedArea(const std::vector<PlacedDraw>& before,
                                   const std::vector<PlacedDraw>& after, int width, int height);

// The smallest rectangle holding all of `area`; all zero for none.
PixelRect Bounds(const std::vector<PixelRect>& area);

}  // namespace platform
