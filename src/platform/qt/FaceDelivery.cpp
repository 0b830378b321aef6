#include "platform/qt/FaceDelivery.h"

#include "platform/qt/KeptFaceDelivery.h"
#include "platform/qt/StoreDelivery.h"
#include "platform/qt/XDelivery.h"

#include <QGuiApplication>
#include <QWindow>

namespace platform {

std::unique_ptr<FaceDelivery> PickDelivery(QWindow& window) {
  const QString platform = QGuiApplication::platformName();
  const bool onX = platform == QLatin1String("xcb");
  if (onX) {
    if (std::unique_ptr<XDelivery> x = XDelivery::Attach(window)) return x;
  }
  // Only where the window system keeps one image for the window from face to face, and one whose
  // pixels are the face's (at a scale factor a paint clears whole logical pixels around them).
  if ((onX || platform == QLatin1String("offscreen")) && window.devicePixelRatio() == 1.0) {
    return std::make_unique<StoreDelivery>(window);
  }
  return KeptFaceFor(window);
}

std::unique_ptr<FaceDelivery> KeptFaceFor(QWindow& window) {
  return std::make_unique<KeptFaceDelivery>(window);
}

}  // namespace platform
