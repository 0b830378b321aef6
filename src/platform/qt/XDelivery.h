#pragma once
// A face sent straight to its X window, from memory the server shares where it can (MIT-SHM),
// else through the socket: Qt's backing store would keep a server pixmap of the window's size
// beside the one the server already keeps for a window with an alpha channel.

#include "platform/qt/FaceDelivery.h"
#include "platform/qt/WindowPut.h"

#include <xcb/xcb.h>

namespace platform {

class XDelivery : public FaceDelivery {
 public:
  // Null where the window cannot take the face's pixels as they are (off X, another depth or
  // byte order). With `mayShare` false the pixels go through the socket.
  static std::unique_ptr<XDelivery> Attach(QWindow& window, bool mayShare = true);

  QImage* BeginFace(QSize face, QSize logical, bool shaped) override;
  QImage* Held() override;
  bool HoldsShownPixels() const override { return true; }
  void BeginWrite(const QRegion&) override {}
  void EndWrite() override {}
  void Send(const QRegion& area) override;
  void SendAll() override;
  bool Serves() const override;

 private:
  XDelivery(QWindow& window, bool mayShare) : window_(window), put_(mayShare) {}

  QWindow& window_;
  WindowPut put_;
  xcb_window_t sentTo_ = 0;
  QImage image_;
  QSize face_;
};

}  // namespace platform
