#pragma once
// For tests only: a layered window's image cannot be read back from the window itself, so the
// platform layer copies what each UpdateLayeredWindowIndirect handed over.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace platform {

// The image a window last took.
struct PresentedFace {
  // Faces the window has taken since keeping began (one the same as the last counts too); 0
  // before the first.
  std::uint64_t serial = 0;
  int width = 0;
  int height = 0;
  // Premultiplied 0xAARRGGBB, rows top to bottom.
  std::vector<std::uint32_t> pixels;
};

// From now on every face that the window system accepts for the window is kept in `faces`,
// which must outlive the window or be taken away again with null.
void KeepPresentedFaces(HWND window, PresentedFace* faces);

}  // namespace platform
