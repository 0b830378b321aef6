#pragma once
// A face of the window's own, copied into the backing store at the window's scale: where the
// store's buffers change from frame to frame (Wayland and others) or its pixels are not the
// face's own (a scale factor, another depth).

#include "platform/qt/FaceDelivery.h"

#include <QBackingStore>

namespace platform {

class KeptFaceDelivery : public FaceDelivery {
 public:
  explicit KeptFaceDelivery(QWindow& window);

  QImage* BeginFace(QSize face, QSize logical, bool shaped) override;
  QImage* Held() override { return face_.isNull() ? nullptr : &face_; }
  bool HoldsShownPixels() const override { return false; }
  void BeginWrite(const QRegion&) override {}
  void EndWrite() override {}
  void Send(const QRegion& area) override;
  void SendAll() override;
  bool Serves() const override { return true; }

 private:
  QWindow& window_;
  QBackingStore store_;
  QImage face_;
  bool shaped_ = false;
};

}  // namespace platform
