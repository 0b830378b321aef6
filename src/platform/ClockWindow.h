#pragma once
// The clock window as the portable code sees it. Each shell creates the real window and hands it
// to its platform half; until then the window does not exist and these calls do nothing.

#include "platform/PixelRect.h"

#include <memory>

namespace platform {

class Surface;

// True while the clock window exists.
bool ClockWindowExists();

// The window's rectangle in screen pixels; all 0 when there is no window.
PixelRect ClockWindowRect();

// Changes only the window's size: its top-left corner and its place in the stacking order stay.
void ResizeClockWindow(int width, int height);

// One redraw of the clock window. Construction notes the window's top-left corner and makes a
// cleared width x height surface for it; Present replaces the window's whole image, alpha
// included, keeping that corner; destruction gives everything back in reverse order.
class WindowFrame {
 public:
  WindowFrame(int width, int height);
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
