#include "platform/qt/WindowShape.h"

#include "platform/qt/CompositorWatch.h"

#include <xcb/shape.h>

#include <algorithm>
#include <vector>

namespace platform {

QRegion VisibleRegion(const QImage& face, const QRegion& area) {
  // One band per row, its runs left to right: the banded order setRects takes as it is, where
  // adding rectangles one by one would merge the region afresh each time.
  std::vector<QRect> runs;
  for (const QRect& rect : (area & face.rect())) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(face.constScanLine(y));
      int x = rect.left();
      while (x <= rect.right()) {
        while (x <= rect.right() && (row[x] >> 24) < 128) ++x;
        const int start = x;
        while (x <= rect.right() && (row[x] >> 24) >= 128) ++x;
        if (x > start) runs.emplace_back(start, y, x - start, 1);
      }
    }
  }
  std::sort(runs.begin(), runs.end(), [](const QRect& a, const QRect& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  // Runs of neighbouring rectangles that touch become one.
  std::vector<QRect> merged;
  for (const QRect& run : runs) {
    if (!merged.empty() && merged.back().top() == run.top() &&
        merged.back().right() + 1 == run.left()) {
      merged.back().setRight(run.right());
    } else {
      merged.push_back(run);
    }
  }
  QRegion region;
  region.setRects(merged.data(), static_cast<int>(merged.size()));
  return region;
}

void SetShape(xcb_window_t window, const QRegion* shape) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr) return;
  if (shape == nullptr) {
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    return;
  }
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(static_cast<std::size_t>(shape->rectCount()));
  for (const QRect& r : *shape) {
    rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                     static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  }
  // An empty shape would show the whole window; one pixel is the nearest to nothing.
  if (rects.empty()) rects.push_back({0, 0, 1, 1});
  xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                       XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0,
                       static_cast<uint32_t>(rects.size()), rects.data());
}

}  // namespace platform
