#pragma once
// How a face reaches the window system: one way for a window, picked when its first face is shown
// and again only when the window is made anew or its scale changes. Each way keeps one image that
// stands for the window from face to face; the window paints a change apart, compares it with
// that image and writes only what differs.

#include <QImage>
#include <QRegion>
#include <QSize>

#include <memory>

class QWindow;

namespace platform {

class FaceDelivery {
 public:
  virtual ~FaceDelivery() = default;

  // The image for a whole face of `face` device pixels in a window of `logical` pixels, as large
  // as the window's device pixels, shown `shaped` (cut to the face's shape, in straight colour)
  // until the next whole face; a write of all of it begins. Null when none can be had here: the
  // window then keeps a face of its own.
  virtual QImage* BeginFace(QSize face, QSize logical, bool shaped) = 0;
  // The image that stands for the window; null when it went with the window system's buffer, and
  // then the next face is painted whole.
  virtual QImage* Held() = 0;
  // Whether the image holds what a window cut to its shape shows (straight colour), rather than
  // the face's own pixels.
  virtual bool HoldsShownPixels() const = 0;
  // Around writing `area` of the held image (device pixels).
  virtual void BeginWrite(const QRegion& area) = 0;
  virtual void EndWrite() = 0;
  // The window system takes `area` of the held image, once the window is exposed.
  virtual void Send(const QRegion& area) = 0;
  // The window was exposed again: it takes the whole image.
  virtual void SendAll() = 0;
  // False once the window is no longer the one this way was made for (Qt made it anew).
  virtual bool Serves() const = 0;
};

// Picks the way for a window: straight to the X window where Qt runs on X, else the backing
// store's own image where it is the one the window shows, else a face of its own.
std::unique_ptr<FaceDelivery> PickDelivery(QWindow& window);
// A face of the window's own, copied into the backing store at the window's scale: where neither
// of the others can be had.
std::unique_ptr<FaceDelivery> KeptFaceFor(QWindow& window);

}  // namespace platform
