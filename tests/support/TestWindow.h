#pragma once
// A real clock window for tests: a layered tool window on Windows, a FaceWindow (offscreen Qt) on
// Linux. What the window holds reads back on both: on Linux the image that stands for the window
// from face to face, on Windows what each UpdateLayeredWindowIndirect handed over, laid over the
// ones before.

#include "app/Clock.h"
#include "platform/ClockWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

class TestWindow {
 public:
  TestWindow(int left, int top, int width, int height);
  // Linux: with the faces sent through the X socket, as to a server that cannot read the
  // clock's memory; the same window elsewhere.
  struct ThroughTheSocket {};
  TestWindow(int left, int top, int width, int height, ThroughTheSocket);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // The window as a clock holds it.
  platform::ClockWindow* Window() const;

  // Changes whenever the window is given a face; 0 before the first.
  std::uint64_t FaceKey() const;
  // The pixel the window holds, as premultiplied 0xAARRGGBB, or as a window cut to its shape
  // shows it (Linux with no compositor); 0 outside the face.
  std::uint32_t FacePixel(int x, int y) const;
  // What the window holds for a face pixel: the pixel itself, or as a window cut to its shape
  // shows it.
  std::uint32_t AsHeld(std::uint32_t facePixel) const;
  // The window's pixels as the window system holds them, rows top to bottom, 0xAARRGGBB (alpha
  // as the window system reports it); false where they can't be read.
  bool ReadScreen(std::vector<std::uint32_t>* pixels, int* width, int* height) const;
  // Where the window is cut to its shape (Linux with no compositor): whether that shape is
  // exactly the held face's pixels at least half opaque. False where there is no shape.
  bool ShapeIsTheFace() const;

  struct Native;

 private:
  std::unique_ptr<Native> native_;
};

// The first pixel (y x width + x) where the window's face differs from the skin's face composed
// whole for this time (as the window holds it); -1 when none.
long FirstDifference(const TestWindow& window, const SkinRecord& skin, int hour, int minute,
                     int second);

// A clock with no skin yet, drawn on the test window; made after the window and gone before it.
inline Clock ClockOn(const TestWindow& window) {
  Clock clock;
  clock.window = window.Window();
  return clock;
}
