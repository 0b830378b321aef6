#include "platform/qt/StoreDelivery.h"

#include <QWindow>

namespace platform {

StoreDelivery::StoreDelivery(QWindow& window) : window_(window), store_(&window) {}

QImage* StoreDelivery::BeginFace(QSize face, QSize logical, bool) {
  face_ = face;
  // A backing store of the window's size holds an image and, on X, a server pixmap as large.
  store_.resize(logical);
  store_.beginPaint(QRegion(QRect(QPoint(), logical)));
  QImage* image = Held();
  if (image == nullptr) store_.endPaint();
  return image;
}

QImage* StoreDelivery::Held() {
  QPaintDevice* device = store_.paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  return image->depth() == 32 && image->width() >= face_.width() &&
                 image->height() >= face_.height()
             ? image
             : nullptr;
}

void StoreDelivery::Send(const QRegion& area) {
  if (window_.isExposed()) store_.flush(area);
}

void StoreDelivery::SendAll() {
  if (window_.isExposed()) store_.flush(QRect(QPoint(), store_.size()));
}

}  // namespace platform
