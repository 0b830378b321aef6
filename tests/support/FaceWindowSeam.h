#pragma once
// What tests need of the Linux window beyond what the clock uses.

#include "platform/qt/FaceWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform {

struct FaceWindowSeam {
  // Keeps a copy of each face as composed, even where the window system's image is the only face
  // the window needs, so that face() has one to show.
  static void KeepFaceCopy(FaceWindow& window) { window.keepCopy_ = true; }
  // How many pixels of a change are composed at a time.
  static void SetPartPixels(FaceWindow& window, int pixels) {
    window.partPixels_ = std::max(1, pixels);
  }
  // The bytes the window holds of faces besides the one image that stands for the window (and
  // the copy).
  static std::size_t OwnFaceBytes(const FaceWindow& window) {
    return static_cast<std::size_t>(window.face_.sizeInBytes()) + window.patch_.HeldBytes();
  }
  // Sends through the socket from the next image made on, as to a server that cannot read the
  // clock's memory.
  static void RefuseSharedMemory(FaceWindow& window) {
    window.put_.shareTried_ = true;
    window.put_.shareable_ = false;
  }
  // Whether the face's image lies in memory the X server reads.
  static bool SharesMemory(const FaceWindow& window) { return window.put_.shared(); }
  // How many pixels of a change may be composed ahead.
  static void SetAheadPixels(FaceWindow& window, int pixels) { window.aheadPixels_ = pixels; }
  // The window system's image where it is the one face held; null elsewhere.
  static const QImage* HeldImage(FaceWindow& window) {
    return window.inStore_ ? window.HeldFace() : nullptr;
  }
  // Whether a face waits composed ahead, and how many faces shown had been.
  static bool ComposedAhead(const FaceWindow& window) { return window.ahead_.ready; }
  static std::uint64_t ShownAhead(const FaceWindow& window) { return window.shownAhead_; }
};

}  // namespace platform
