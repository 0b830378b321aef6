#include "platform/qt/WindowScale.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace platform {

QSize LogicalSize(QSize face, qreal ratio) {
  return {static_cast<int>(std::ceil(std::max(0, face.width()) / ratio)),
          static_cast<int>(std::ceil(std::max(0, face.height()) / ratio))};
}

QRegion ToLogical(const QRegion& device, qreal ratio) {
  if (ratio == 1.0) return device;
  QRegion logical;
  for (const QRect& r : device) {
    const int left = static_cast<int>(std::floor(r.left() / ratio));
    const int top = static_cast<int>(std::floor(r.top() / ratio));
    const int right = static_cast<int>(std::ceil((r.right() + 1) / ratio));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / ratio));
    logical += QRect(left, top, right - left, bottom - top);
  }
  return logical;
}

QRegion ToDevice(const QRegion& logical, qreal ratio) {
  if (ratio == 1.0) return logical;
  QRegion device;
  for (const QRect& r : logical) {
    // One pixel more all round: the window system's own rounding may reach it.
    device += QRectF(r.left() * ratio, r.top() * ratio, r.width() * ratio, r.height() * ratio)
                  .toAlignedRect()
                  .adjusted(-1, -1, 1, 1);
  }
  return device;
}

}  // namespace platform
