#pragma once
// A clock window on Windows is a layered window's handle.

#include "platform/ClockWindow.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace platform {

// The clock window that names this window, and the window a clock window names (null for none).
inline ClockWindow WindowOf(HWND window) {
  return ClockWindow(reinterpret_cast<NativeWindow*>(window));
}
inline HWND HandleOf(const ClockWindow& window) { return reinterpret_cast<HWND>(window.Native()); }

// The image a window last took, for tests: a layered window's image cannot be read back from
// the window itself.
struct PresentedFace {
  // Faces the window has taken since keeping began (one the same as the last counts too); 0
  // before the first.
  std::uint64_t serial = 0;
  int width = 0;
  int height = 0;
  // Premultiplied 0xAARRGGBB, rows top to bottom.
  std::vector<std::uint32_t> pixels;
};

// From now on every face that UpdateLayeredWindow accepts for the window is kept in `faces`,
// which must outlive the window or be taken away again with null.
void KeepPresentedFaces(HWND window, PresentedFace* faces);

}  // namespace platform
