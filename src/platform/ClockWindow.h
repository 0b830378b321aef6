#pragma once
// A clock window as the portable code sees it: what takes the frames of a face and shows them.
// Each shell makes the real window and owns it (qt/FaceWindow on Linux, win32/LayeredWindow on
// Windows), and hands its clock a pointer to it. The window owns whatever it keeps from one frame
// to the next.

#include "raster/PixelRect.h"

namespace platform {

struct FaceFrame;

class ClockWindow {
 public:
  virtual ~ClockWindow() = default;

  // The window's rectangle in screen pixels.
  virtual raster::PixelRect Rect() const = 0;
  // Changes only the window's size: its top-left corner and its place in the stacking order stay.
  virtual void Resize(int width, int height) = 0;
  // The window shows the frame from now on, alpha included, its top-left corner kept: only what
  // differs from the frame shown before is painted again and handed over.
  virtual void Show(const FaceFrame& frame) = 0;
  // Paints the frame ahead of its time and shows nothing: a Show of the same frame next then
  // costs only handing it over. Any other frame shown first goes as it would have gone anyway.
  virtual void Prepare(const FaceFrame& frame) = 0;

 protected:
  ClockWindow() = default;
  ClockWindow(const ClockWindow&) = default;
  ClockWindow& operator=(const ClockWindow&) = default;
};

}  // namespace platform
