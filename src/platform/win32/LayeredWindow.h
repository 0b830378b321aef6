#pragma once
// The clock window on Windows: a layered window with per-pixel alpha, whose shell (the clock's,
// or the skin tool's preview) makes the window and its procedure. It keeps the face it was given
// in a DIB section of its own for as long as the size and the dial stay; each frame is compared
// with the last, only the changed area is composed again, and the window system is handed that
// rectangle alone. A frame prepared ahead is composed into the kept face and handed over at the
// next Show.

#include "platform/ClockWindow.h"
#include "platform/FaceFrame.h"
#include "platform/win32/FaceBitmap.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class LayeredWindow : public ClockWindow {
 public:
  // The call that hands a layered window its image: the system's, or one a test puts between.
  using UpdateCall = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);

  explicit LayeredWindow(HWND window, UpdateCall update = UpdateLayeredWindowIndirect)
      : window_(window), update_(update) {}

  HWND Handle() const { return window_; }

  raster::PixelRect Rect() const override;
  void Resize(int width, int height) override;
  void Show(const FaceFrame& frame) override;
  void Prepare(const FaceFrame& frame) override;

 private:
  // The face the window shows, and the draws that made it; made again for another size or dial.
  struct KeptFace {
    KeptFace(int width, int height) : face(width, height) {}
    FaceBitmap face;
    std::vector<raster::PlacedDraw> drawn;
    // What the face holds and the window has not taken yet: the bounds of it, and whether the
    // window must take it whole, with its place and size (a face made afresh).
    std::optional<raster::PixelRect> unshown;
    bool unshownWhole = false;
    // The face of the draws that lie below the ones a frame changes (the dial and the hour
    // needle, as a second goes by), and those draws, where the face is small enough: a frame
    // takes its changed part from there and draws only what changed over it, rather than every
    // needle that crosses the area.
    std::unique_ptr<FaceBitmap> below;
    std::vector<raster::PlacedDraw> belowDrawn;
  };
  // Larger faces keep no face below, which would double what the window holds.
  static constexpr long long MOST_BELOW_PIXELS = 2048LL * 2048;

  // Composes what the frame changes into the kept face; false when no face could be made.
  bool Compose(const FaceFrame& frame);
  // The changed area's bounds composed from the face below what the frame changes, brought up to
  // the frame first; false where there is none to be had, and nothing is composed.
  bool ComposeOverBelow(const FaceFrame& frame, const std::vector<raster::PlacedDraw>& placed,
                        const raster::PixelRect& bounds);
  // The window takes what the kept face holds and it has not taken yet.
  void ShowUnshown();

  HWND window_;
  UpdateCall update_;
  std::unique_ptr<KeptFace> kept_;
};

// The system holds a top-level window between a least size (a caption's width, for a window of
// the clock's style) and about the screen's size unless its procedure moves the bounds
// (WM_GETMINMAXINFO): a dial may be any size from one pixel to the largest picture, and the
// middle of one larger than the screen then shows where the window is centred.
void AllowFaceSizedWindow(MINMAXINFO& limits);

}  // namespace platform
