#include "platform/qt/KeptFaceDelivery.h"

#include "platform/qt/WindowScale.h"
#include "platform/qt/WindowShape.h"

#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// The pixels of `area` into the store's image: as they are for a compositor, or as a window cut
// to its shape shows them. Past the face's edge, transparent.
void CopyFace(const QImage& face, const QRect& area, QImage& target, bool shaped) {
  const QRect inside = area & face.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
    if (inside.isEmpty() || y < inside.top() || y > inside.bottom()) {
      std::fill(out + area.left(), out + area.right() + 1, 0u);
      continue;
    }
    std::fill(out + area.left(), out + inside.left(), 0u);
    std::fill(out + inside.right() + 1, out + area.right() + 1, 0u);
    const auto* in = reinterpret_cast<const std::uint32_t*>(face.constScanLine(y));
    if (!shaped) {
      std::copy(in + inside.left(), in + inside.right() + 1, out + inside.left());
      continue;
    }
    for (int x = inside.left(); x <= inside.right(); ++x) out[x] = ShapedPixel(in[x]);
  }
}

}  // namespace

KeptFaceDelivery::KeptFaceDelivery(QWindow& window) : window_(window), store_(&window) {}

QImage* KeptFaceDelivery::BeginFace(QSize face, QSize logical, bool shaped) {
  shaped_ = shaped;
  if (store_.size() != logical) store_.resize(logical);
  // The one face buffer, made again only when the size changes.
  if (face_.size() != face) face_ = QImage(face, QImage::Format_ARGB32_Premultiplied);
  return Held();
}

void KeptFaceDelivery::Send(const QRegion& changed) {
  const qreal ratio = window_.devicePixelRatio();
  const QRegion logical = ToLogical(changed, ratio);
  store_.beginPaint(logical);
  QPaintDevice* device = store_.paintDevice();
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* target = static_cast<QImage*>(device);
    if (target->depth() == 32) {
      for (const QRect& area : ToDevice(logical, ratio) & QRect(QPoint(), target->size())) {
        CopyFace(face_, area, *target, shaped_);
      }
    } else {
      QPainter painter(target);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      for (const QRect& area : ToDevice(logical, ratio)) {
        painter.drawImage(QRectF(QPointF(area.topLeft()) / ratio, QSizeF(area.size()) / ratio),
                          face_, area);
      }
    }
  }
  store_.endPaint();
  if (window_.isExposed()) store_.flush(logical);
}

void KeptFaceDelivery::SendAll() {
  if (window_.isExposed() && !face_.isNull()) store_.flush(QRect(QPoint(), store_.size()));
}

}  // namespace platform
