#pragma once
// A clock window that passes every call on to another: what a test derives from to note what a
// window is asked to do while a real one does it.

#include "platform/ClockWindow.h"
#include "platform/FaceFrame.h"

class ForwardingWindow : public platform::ClockWindow {
 public:
  explicit ForwardingWindow(platform::ClockWindow& window) : window_(window) {}
  raster::PixelRect Rect() const override { return window_.Rect(); }
  void Resize(int width, int height) override { window_.Resize(width, height); }
  void Show(const platform::FaceFrame& frame) override { window_.Show(frame); }
  void Prepare(const platform::FaceFrame& frame) override { window_.Prepare(frame); }

 private:
  platform::ClockWindow& window_;
};
