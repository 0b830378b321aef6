#pragma once
// The clock window's handle, set by the Win32 shell right after the window is created.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace platform {

extern HWND ClockWindow;

// The image the window last took, for tests: a layered window's image cannot be read back from
// the window itself. Nothing is kept until KeepPresentedFaces is called.
struct PresentedFace {
  // Faces the window has taken since keeping began; 0 before the first.
  std::uint64_t serial = 0;
  int width = 0;
  int height = 0;
  // Premultiplied 0xAARRGGBB, rows top to bottom.
  std::vector<std::uint32_t> pixels;
};

// From now on every face that UpdateLayeredWindow accepts is kept; whatever was kept before is
// forgotten.
void KeepPresentedFaces();
const PresentedFace& LastPresentedFace();

}  // namespace platform
