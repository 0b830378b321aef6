#pragma once
// The clock window on Linux: frameless, kept on top, left out of taskbars and pagers, with
// per-pixel alpha, one face pixel to one device pixel at any scale factor. It keeps the face it
// shows: from one face to the next it paints again only where a changed draw reaches and hands
// the window system only the pixels those draws can have changed.

#include "platform/ClockWindow.h"
#include "platform/qt/CompositorWatch.h"
#include "platform/qt/SurfaceQt.h"
#include "platform/qt/WindowShape.h"

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWindow>

#include <cstdint>
#include <vector>

namespace platform {

// What a ClockWindow names on Linux: a FaceWindow.
struct NativeWindow {};

class FaceWindow : public QWindow, public NativeWindow {
 public:
  FaceWindow();

  // Sizes the window to `faceSize` device pixels (rounded up to whole pixels of the scale).
  void ResizeToFace(QSize faceSize);
  // The window's place and the size last asked for, in the window's own pixels: the window
  // system makes no window smaller than 1 x 1, where a dial with no picture asks for 0 x 0.
  QRect PlacedGeometry() const { return {framePosition(), asked_}; }

  // Shows the face that these draws make on a transparent face of `faceSize` pixels, each draw
  // over the ones before it.
  void ShowFace(QSize faceSize, const std::vector<FaceDraw>& draws);

  // The face last shown, premultiplied, one pixel per face pixel.
  const QImage& face() const { return face_; }
  // How many faces have been shown.
  std::uint64_t facesShown() const { return facesShown_; }
  // The shape the window is cut to without a compositor, in face pixels; empty with one.
  const QRegion& shape() const { return shape_; }

 protected:
  void exposeEvent(QExposeEvent* event) override;

 private:
  QSize LogicalSize(QSize faceSize) const;
  void Paint(const QRegion& area, const std::vector<FaceDraw>& draws);
  const QImage* HeldFace();
  void Deliver(const QRegion& shown);
  void UpdateShape(const QRegion& shown);

  QBackingStore store_;
  QImage face_;
  QSize asked_;
  // The draws of the face shown, their pictures already gone: only keys and places are compared.
  std::vector<FaceDraw> drawn_;
  qreal ratio_ = 0;
  // Without a compositor the window is cut to the face's shape and shows straight colour.
  bool shaped_ = false;
  QRegion shape_;
  std::uint64_t facesShown_ = 0;
};

// The clock window that names this window, and the window a clock window names (null for none).
inline ClockWindow WindowOf(FaceWindow& window) { return ClockWindow(&window); }
inline FaceWindow* FaceWindowOf(const ClockWindow& window) {
  return static_cast<FaceWindow*>(window.Native());
}

}  // namespace platform
