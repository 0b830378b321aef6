#pragma once
// The clock window on Linux: frameless, kept on top, left out of taskbars and pagers, with
// per-pixel alpha, one face pixel to one device pixel at any scale factor. It keeps the face it
// shows: from one face to the next it paints again only where a changed draw reaches and hands
// the window system only the pixels those draws can have changed.

#include "platform/ClockWindow.h"
#include "platform/qt/SurfaceQt.h"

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

// True when an X compositing manager runs, so translucent pixels blend with the desktop; without
// one the window is cut to its visible pixels instead.
bool CompositingActive();

// The face pixels in `area` that a window without a compositor shows: those at least half
// opaque. The rest let the desktop through.
QRegion VisibleRegion(const QImage& face, const QRegion& area);

// What such a window shows for a premultiplied face pixel: its own colour, not premultiplied,
// fully opaque, where it is visible; nothing (0) elsewhere.
inline std::uint32_t ShapedPixel(std::uint32_t premultiplied) {
  const std::uint32_t alpha = premultiplied >> 24;
  if (alpha == 255) return premultiplied;
  if (alpha < 128) return 0;
  const auto straight = [&](int shift) {
    const std::uint32_t channel = (premultiplied >> shift) & 0xFF;
    const std::uint32_t value = (channel * 255 + alpha / 2) / alpha;
    return (value > 255 ? 255 : value) << shift;
  };
  return 0xFF000000u | straight(16) | straight(8) | straight(0);
}

}  // namespace platform
