#pragma once
// The clock window on Linux: frameless, kept on top, left out of taskbars and pagers, with
// per-pixel alpha, one face pixel to one device pixel at any scale factor. It keeps the last face
// it showed as the image its delivery holds for the window system; from one frame to the next it
// paints again only where a changed draw reaches, compares that with the image and hands the
// window system only the pixels that changed. A frame prepared ahead is painted and compared
// then, and costs only the copy and the send when it is shown.

#include "platform/ClockWindow.h"
#include "platform/FaceFrame.h"
#include "platform/qt/FaceChange.h"
#include "platform/qt/FaceDelivery.h"

#include <QImage>
#include <QRegion>
#include <QWindow>

#include <memory>
#include <vector>

namespace platform {

class FaceWindow : public QWindow, public ClockWindow {
 public:
  // How the window picks the way its faces reach the window system.
  using DeliveryPick = std::unique_ptr<FaceDelivery> (*)(QWindow& window);
  explicit FaceWindow(DeliveryPick pick = PickDelivery);

  raster::PixelRect Rect() const override;
  // resize() keeps the window's position, as a size-only change does on Windows.
  void Resize(int width, int height) override;
  void Show(const FaceFrame& frame) override;
  void Prepare(const FaceFrame& frame) override;

  // The window's place and the size last asked for, in the window's own pixels: the window
  // system makes no window smaller than 1 x 1, where a dial with no picture asks for 0 x 0.
  QRect PlacedGeometry() const { return {framePosition(), asked_}; }

 protected:
  void exposeEvent(QExposeEvent* event) override;

 private:
  // The next face, composed ahead against the held image as the face shown left it: where its
  // draws put their pictures and where patch_ differs from that image.
  struct AheadFace {
    bool ready = false;
    std::vector<raster::PlacedDraw> placed;
    std::vector<HeldPiece> pieces;
    bool shapeChanged = false;
  };
  // What the parts of a change wrote into the held image.
  struct ChangeShown {
    QRegion written;
    bool shapeChanged = false;
  };

  // Whether the window is as the face shown left it for a face of this size: the same scale,
  // compositor and delivery.
  bool AsLeft(QSize faceSize) const;
  // Whether the held image is the face of these draws but for what they change: the same dial.
  bool Continues(const FaceFrame& frame);
  void ShowNewFace(const FaceFrame& frame);
  void ShowChange(const QRegion& changed, const FaceFrame& frame);
  void ShowAhead(const AheadFace& ahead);
  // False when the held image went, and with it the face.
  bool ShowPart(const std::vector<QRect>& part, const FaceFrame& frame, ChangeShown* all);
  void ComposePatch(const std::vector<QRect>& rects, const FaceFrame& frame);
  // `shape`: the pieces are still the face's own pixels, to be shaped on the way.
  bool WritePieces(const std::vector<HeldPiece>& pieces, bool shapeChanged, bool shape,
                   ChangeShown* all);
  void Send(const ChangeShown& shown);
  void UpdateShape(const QImage& shows, const QRegion& shown);
  // Whether the held image holds straight colour for a window cut to its shape.
  bool ShapesHeldPixels() const { return shaped_ && delivery_->HoldsShownPixels(); }

  DeliveryPick pick_;
  std::unique_ptr<FaceDelivery> delivery_;
  QSize size_;
  QSize asked_;
  qreal ratio_ = 0;
  // Without a compositor the window is cut to the face's shape and shows straight colour.
  bool shaped_ = false;
  QRegion shape_;
  // Where the draws of the face shown put their pictures, which may be gone since.
  std::vector<raster::PlacedDraw> drawn_;
  FacePatch patch_;
  AheadFace ahead_;
  // The changed area is composed a part at a time, so what is held beside the held image stays
  // small however large the face (a megabyte).
  int partPixels_ = 1 << 18;
  // A change composed ahead is composed whole and held until its second: up to 4 MB, several
  // times what a tick changes on a 1920 px face, while a change as large as a big face (a new
  // needle's whole sweep) waits for its second and is composed then a part at a time.
  int aheadPixels_ = 1 << 20;

  // Tests read the held image, shrink the parts and see whether a face waits ahead.
  friend struct FaceWindowSeam;
};

}  // namespace platform
