#pragma once
// From one face to the next: which pixels can differ, and which of those the window system must
// be handed.

#include "platform/FaceFrame.h"
#include "raster/FaceArea.h"
#include "raster/Resample.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstddef>
#include <cstdint>

#include <vector>

namespace platform {

// The pixels a draw that differs covered before or covers now, in bands of rows. Draws are
// compared in order; a draw is the same when its picture and its footprint are. A draw puts down
// each pixel alike however the area cuts it, so these are all that must be painted again.
QRegion FindFaceChange(const std::vector<raster::PlacedDraw>& before,
                       const std::vector<raster::PlacedDraw>& after, QSize face);

// The region of rectangles that do not overlap, in any order and of any heights.
QRegion RegionOf(std::vector<QRect> rects);

// A part of a face held apart from it: the pixels of some rectangles, packed one after another,
// each row after row. What a tick composes before it is compared with what the window system
// holds.
class FacePatch {
 public:
  // Holds the pixels of these rectangles (which do not overlap) from now on, their values not yet
  // set. The memory is kept for the next rectangles unless they need far less.
  void Cover(const std::vector<QRect>& rects);
  const std::vector<QRect>& rects() const { return rects_; }
  // The pixels of the `index`th rectangle, addressed in face pixels.
  raster::PixelRows Rows(std::size_t index);
  const std::uint32_t* Row(std::size_t index, int y) const {
    const QRect& r = rects_[index];
    return pixels_.data() + starts_[index] + static_cast<std::size_t>(y - r.top()) * r.width();
  }
  // Lets the memory go.
  void Release() { *this = FacePatch(); }
  // Every pixel transparent.
  void Clear();
  // Paints the draw into the patch as PaintFaceDraw does into a whole face: the same pixels.
  void Paint(const FaceDraw& draw, bool copy);

 private:
  std::vector<QRect> rects_;
  std::vector<std::size_t> starts_;
  std::vector<std::uint32_t> pixels_;

  // Tests read how much it holds.
  friend struct FaceWindowSeam;
};

// Where a rectangle of a patch differs from what the window system holds.
struct HeldPiece {
  std::size_t index = 0;
  QRect rect;
};

// The parts of the patch where its pixels, as the window shows them (straight colour when
// `shaped`), differ from `held`, the window system's image of the face shown before: in each
// rectangle, one rectangle around its differing pixels. *shapeChanged tells whether a pixel came
// into the shape or left it (a hidden pixel is held as 0, a shown one never is).
std::vector<HeldPiece> HeldDifference(const FacePatch& patch, const QImage& held, bool shaped,
                                      bool* shapeChanged);

}  // namespace platform
