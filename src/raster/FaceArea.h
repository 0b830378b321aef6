#pragma once
// Which face pixels a redraw must cover between two faces, from the draws alone: each draw is a
// picture placed on the face through an affine transform, so its footprint is the quadrilateral
// its picture's rectangle maps to, or, for a picture mostly transparent, the quadrilaterals its
// own outline maps to. Pure arithmetic, the same on both platforms.

#include "raster/PixelRect.h"
#include "raster/Resample.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace raster {

struct FacePoint {
  double x = 0;
  double y = 0;
};

// A picture's rectangle mapped onto the face: its four corners in order round its edge.
struct FaceQuad {
  FacePoint corners[4];
};

// A picture's rows are outlined in strips this tall: a needle's blade narrows and widens along
// its length, and a strip is as wide as its widest row.
constexpr int OUTLINE_STRIP_ROWS = 8;

// A piece of an outline takes in strips whose columns differ by no more than this at each side:
// a tapering needle is a few pieces rather than one for each strip.
constexpr int OUTLINE_SLACK = 2;

// Where a picture holds pixels that are not transparent, in its own pixels: rectangles, one for a
// strip of rows or for several strips in a row that hold about the same columns, top to bottom.
// No rectangle for a strip of transparent rows.
struct PictureOutline {
  int width = 0;
  int height = 0;
  std::vector<PixelRect> pieces;
};

// The outline of a picture of premultiplied pixels, computed once where it is decoded: one piece,
// the whole picture, when pieces would cover no less (an opaque dial); none for a picture wholly
// transparent. Null for a picture with no pixels.
std::shared_ptr<const PictureOutline> OutlineOf(const PictureRows& picture);

// One draw as the change finding sees it. `key` names the picture's pixels and is never reused
// for other pixels; two draws with the same key and the same quad put the same pixels down.
struct PlacedDraw {
  std::int64_t key = 0;
  // The picture's rectangle on the face: corner 0 its top left, 1 its top right, 3 its bottom
  // left.
  FaceQuad quad;
  // The outline of the picture `key` names, mapped as the rectangle is; null when not known, for
  // the whole rectangle. Follows from the key, so not compared.
  std::shared_ptr<const PictureOutline> outline;

  bool SameAs(const PlacedDraw& other) const;
};

// Rows are taken in bands this tall: tight enough that a slanted needle's footprint stays
// narrow, few enough that the area stays a short list.
constexpr int FACE_BAND_ROWS = 16;

// The face pixels (width x height) that can differ between the face `before` makes and the one
// `after` makes, each face its draws in order over the ones before: what every draw that differs
// covered before or covers now: its outline (or its rectangle) and `reach` around it, as far as
// the platform's drawing can put colour past a pixel (DrawReach), in picture pixels and never
// less in face pixels (in face pixels alone round a rectangle whose picture is not known). Draws
// are compared by position in the list. The rectangles come in bands of FACE_BAND_ROWS rows, top
// to bottom, and within a band left to right, apart and not touching: a needle's footprint, not
// its bounding box. Empty when nothing differs.
std::vector<PixelRect> ChangedArea(const std::vector<PlacedDraw>& before,
                                   const std::vector<PlacedDraw>& after, int width, int height,
                                   double reach);

// The smallest rectangle holding all of `area`; all zero for none.
PixelRect Bounds(const std::vector<PixelRect>& area);

}  // namespace raster
