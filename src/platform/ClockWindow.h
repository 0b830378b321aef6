#pragma once
// A clock window as the portable code sees it. Each shell creates the real window, owns it and
// hands its clock a ClockWindow naming it; a ClockWindow that names no window (or one already
// gone) makes every call here do nothing.

#include "raster/PixelRect.h"

#include <memory>

namespace platform {

class Surface;

// The platform's own window, as each platform half defines it (ClockWindowWin32.h,
// qt/FaceWindow.h).
struct NativeWindow;

// Names a window without owning it: copies name the same window.
class ClockWindow {
 public:
  ClockWindow() = default;
  explicit ClockWindow(NativeWindow* native) : native_(native) {}

  NativeWindow* Native() const { return native_; }

  // True while the window exists.
  bool Exists() const;
  // The window's rectangle in screen pixels; all 0 when there is no window.
  raster::PixelRect Rect() const;
  // Changes only the window's size: its top-left corner and its place in the stacking order stay.
  void Resize(int width, int height) const;

 private:
  NativeWindow* native_ = nullptr;
};

// One redraw of a clock window. Construction notes the window's top-left corner and makes a
// cleared width x height surface for it; Present replaces the window's whole image, alpha
// included, keeping that corner; destruction gives everything back in reverse order.
class WindowFrame {
 public:
  WindowFrame(const ClockWindow& window, int width, int height);
  ~WindowFrame();
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // HasPixels() is false when the bitmap could not be made; then nothing may be presented.
  Surface& surface();
  void Present();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
