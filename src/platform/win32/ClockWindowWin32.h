#pragma once
// A clock window on Windows is a layered window's handle.

#include "platform/ClockWindow.h"

#include <windows.h>

namespace platform {

// The clock window that names this window, and the window a clock window names (null for none).
inline ClockWindow WindowOf(HWND window) {
  return ClockWindow(reinterpret_cast<NativeWindow*>(window));
}
inline HWND HandleOf(const ClockWindow& window) { return reinterpret_cast<HWND>(window.Native()); }

// While one lives, a frame presented to the window is composed into the face the window keeps
// but not handed to the window system, which goes on showing what it showed: the clock composes
// the next second's face before the second. ShowComposed then hands it over.
class ComposeOnly {
 public:
  explicit ComposeOnly(HWND window);
  ~ComposeOnly();
  ComposeOnly(const ComposeOnly&) = delete;
  ComposeOnly& operator=(const ComposeOnly&) = delete;

 private:
  HWND window_;
};

// Hands the window system whatever was composed since the window last took a face. False when
// nothing waits (a frame presented since took it along, or nothing changed) or the window
// refused it.
bool ShowComposed(HWND window);

// The system holds a top-level window to about the screen's size unless its procedure widens the
// bound (WM_GETMINMAXINFO): a dial may be larger, up to the largest picture, and its middle then
// shows where the window is centred.
void AllowFaceSizedWindow(MINMAXINFO& limits);

}  // namespace platform
