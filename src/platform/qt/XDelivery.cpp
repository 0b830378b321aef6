#include "platform/qt/XDelivery.h"

#include <QWindow>

#include <algorithm>
#include <cmath>

namespace platform {

std::unique_ptr<XDelivery> XDelivery::Attach(QWindow& window, bool mayShare) {
  std::unique_ptr<XDelivery> delivery(new XDelivery(window, mayShare));
  delivery->sentTo_ = static_cast<xcb_window_t>(window.winId());
  if (!delivery->put_.Attach(delivery->sentTo_)) return nullptr;
  return delivery;
}

QImage* XDelivery::BeginFace(QSize face, QSize logical, bool) {
  face_ = face;
  // As large as the X window, which may be a pixel wider than the face at a scale factor.
  const qreal ratio = window_.devicePixelRatio();
  const QSize device(
      std::max(face.width(), static_cast<int>(std::ceil(logical.width() * ratio))),
      std::max(face.height(), static_cast<int>(std::ceil(logical.height() * ratio))));
  if (image_.size() != device) {
    // The old image goes first: two faces' worth is never held at once.
    image_ = QImage();
    image_ = put_.MakeImage(device);
  }
  return Held();
}

QImage* XDelivery::Held() {
  return image_.width() >= face_.width() && image_.height() >= face_.height() && !image_.isNull()
             ? &image_
             : nullptr;
}

void XDelivery::Send(const QRegion& area) {
  if (window_.isExposed()) put_.Put(image_, area);
}

void XDelivery::SendAll() {
  if (window_.isExposed() && !image_.isNull()) put_.Put(image_, image_.rect());
}

bool XDelivery::Serves() const { return static_cast<xcb_window_t>(window_.winId()) == sentTo_; }

}  // namespace platform
