#include "platform/qt/FaceChange.h"

#include "platform/Surface.h"
#include "platform/qt/FacePaint.h"
#include "platform/qt/WindowShape.h"

#include <algorithm>

namespace platform {

QRegion FindFaceChange(const std::vector<raster::PlacedDraw>& before,
                       const std::vector<raster::PlacedDraw>& after, QSize face) {
  std::vector<QRect> rects;
  for (const raster::PixelRect& r :
       raster::ChangedArea(before, after, face.width(), face.height(), DrawReach())) {
    rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // Banded as setRects takes it, with no merging afresh.
  QRegion changed;
  changed.setRects(rects.data(), static_cast<int>(rects.size()));
  return changed;
}

QRegion RegionOf(std::vector<QRect> rects) {
  std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  // setRects takes rectangles only in bands (rows of one top and one bottom, left to right, each
  // below the last), and makes a wrong region of others.
  bool banded = true;
  for (std::size_t i = 1; banded && i < rects.size(); ++i) {
    const QRect& above = rects[i - 1];
    const QRect& r = rects[i];
    banded = r.top() == above.top() ? r.bottom() == above.bottom() && r.left() > above.right()
                                    : r.top() > above.bottom();
  }
  QRegion region;
  if (!banded) {
    // QRegion's own union cuts them into bands; a tick's few pieces make that cheap.
    for (const QRect& r : rects) region += r;
    return region;
  }
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

void FacePatch::Cover(const std::vector<QRect>& rects) {
  rects_ = rects;
  starts_.clear();
  std::size_t size = 0;
  for (const QRect& r : rects_) {
    starts_.push_back(size);
    size += static_cast<std::size_t>(r.width()) * r.height();
  }
  // A one-off large change (a needle as large as the face) is not held on to.
  if (pixels_.capacity() / 4 > size) pixels_ = std::vector<std::uint32_t>();
  // No more than asked for: a vector grows by doubling.
  pixels_.reserve(size);
  pixels_.resize(size);
}

raster::PixelRows FacePatch::Rows(std::size_t index) {
  const QRect& r = rects_[index];
  return {pixels_.data() + starts_[index], r.width(), r.height(), r.width(), r.left(), r.top()};
}

void FacePatch::Clear() { std::fill(pixels_.begin(), pixels_.end(), 0u); }

void FacePatch::Paint(const FaceDraw& draw, bool copy) {
  PlacedPicture placed;
  if (!PlaceDraw(draw, &placed)) return;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    const QRect r = rects_[i] & placed.reach;
    if (r.isEmpty()) continue;
    const raster::PixelRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    raster::DrawResampled(Rows(i), placed.source, placed.map, &rect, 1, copy);
  }
}

std::vector<HeldPiece> HeldDifference(const FacePatch& patch, const QImage& held, bool shaped,
                                      bool* shapeChanged) {
  *shapeChanged = false;
  std::vector<HeldPiece> pieces;
  for (std::size_t i = 0; i < patch.rects().size(); ++i) {
    const QRect& rect = patch.rects()[i];
    int left = rect.right() + 1;
    int right = rect.left() - 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      // The patch's row starts at the rectangle's left, the held one at the face's.
      const std::uint32_t* in = patch.Row(i, y);
      const auto* out = reinterpret_cast<const std::uint32_t*>(held.constScanLine(y));
      const auto face = [&](int x) { return in[x - rect.left()]; };
      // What the window system holds of a shaped window is fully opaque or 0, and such a pixel
      // is its own shaped value: a face pixel equal to it shows the same.
      const auto same = [&](int x) {
        return face(x) == out[x] || (shaped && ShapedPixel(face(x)) == out[x]);
      };
      if (std::equal(in, in + rect.width(), out + rect.left())) continue;
      int first = rect.left();
      while (first <= rect.right() && same(first)) ++first;
      if (first > rect.right()) continue;
      int last = rect.right();
      while (same(last)) --last;
      for (int x = first; shaped && !*shapeChanged && x <= last; ++x) {
        // Hidden (ShapedPixel 0) exactly when less than half opaque.
        *shapeChanged = ((face(x) >> 24) < 128) != (out[x] == 0);
      }
      left = std::min(left, first);
      right = std::max(right, last);
    }
    if (right >= left)
      pieces.push_back({i, QRect(left, rect.top(), right - left + 1, rect.height())});
  }
  return pieces;
}

}  // namespace platform
