#pragma once
// A face held in the backing store's own image, where that image stands for the window from face
// to face and holds one pixel per face pixel (Qt on X without a way of its own, the offscreen
// platform, at a scale of 1).

#include "platform/qt/FaceDelivery.h"

#include <QBackingStore>

namespace platform {

class StoreDelivery : public FaceDelivery {
 public:
  explicit StoreDelivery(QWindow& window);

  QImage* BeginFace(QSize face, QSize logical, bool shaped) override;
  QImage* Held() override;
  bool HoldsShownPixels() const override { return true; }
  void BeginWrite(const QRegion& area) override { store_.beginPaint(area); }
  void EndWrite() override { store_.endPaint(); }
  void Send(const QRegion& area) override;
  void SendAll() override;
  bool Serves() const override { return true; }

 private:
  QWindow& window_;
  QBackingStore store_;
  QSize face_;
};

}  // namespace platform
