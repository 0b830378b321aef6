#pragma once
// What tests read and set in the Linux window beyond what the clock uses.

#include "platform/qt/FaceWindow.h"
#include "platform/qt/KeptFaceDelivery.h"

#include <algorithm>
#include <cstddef>

namespace platform {

struct FaceWindowSeam {
  // The image that stands for the window; null before the first face.
  static const QImage* Held(FaceWindow& window) {
    return window.delivery_ != nullptr ? window.delivery_->Held() : nullptr;
  }
  // Whether it holds straight colour for a window cut to its shape.
  static bool HoldsShapedPixels(const FaceWindow& window) {
    return window.delivery_ != nullptr && window.ShapesHeldPixels();
  }
  // The shape the window is cut to without a compositor, in face pixels; empty with one.
  static const QRegion& Shape(const FaceWindow& window) { return window.shape_; }
  // Whether the window keeps a face of its own beside what the window system holds.
  static bool KeepsAFace(const FaceWindow& window) {
    return dynamic_cast<const KeptFaceDelivery*>(window.delivery_.get()) != nullptr;
  }
  // How many pixels of a change are composed at a time, and may be composed ahead.
  static void SetPartPixels(FaceWindow& window, int pixels) {
    window.partPixels_ = std::max(1, pixels);
  }
  static void SetAheadPixels(FaceWindow& window, int pixels) { window.aheadPixels_ = pixels; }
  // The bytes the window holds of faces besides the image that stands for the window.
  static std::size_t OwnFaceBytes(FaceWindow& window) {
    const std::size_t kept =
        KeepsAFace(window) && Held(window) != nullptr ? Held(window)->sizeInBytes() : 0;
    return kept + window.patch_.pixels_.capacity() * sizeof(std::uint32_t);
  }
  // Whether a face waits composed ahead.
  static bool ComposedAhead(const FaceWindow& window) { return window.ahead_.ready; }
};

}  // namespace platform
