#pragma once
// A real clock window for tests: a layered tool window on Windows, a FaceWindow (offscreen Qt) on
// Linux. What the window was last given reads back on both: from the FaceWindow itself on Linux,
// from the platform layer's record of the faces the layered window took on Windows.

#include "app/Clock.h"
#include "platform/ClockWindow.h"

#include <cstdint>
#include <vector>

class TestWindow {
 public:
  TestWindow(int left, int top, int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // The window as a clock names it.
  platform::ClockWindow Window() const;

  // Changes whenever the window takes a face; 0 before the first.
  std::uint64_t FaceKey() const;
  // The presented face's pixel as premultiplied 0xAARRGGBB; 0 outside it.
  std::uint32_t FacePixel(int x, int y) const;
  // The window's pixels as the window system holds them, rows top to bottom, 0xAARRGGBB (alpha
  // as the window system reports it); false where they can't be read.
  bool ReadScreen(std::vector<std::uint32_t>* pixels, int* width, int* height) const;
  // Where the window is cut to its shape (Linux with no compositor): whether that shape is
  // exactly the presented face's pixels at least half opaque. False where there is no shape.
  bool ShapeIsTheFace() const;

 private:
  void* window_ = nullptr;
  // Windows: the faces the window took; unused on Linux.
  [[maybe_unused]] void* faces_ = nullptr;
};

// The first pixel (y x width + x) where the window's face differs from the skin's face composed
// whole for this time; -1 when none.
long FirstDifference(const TestWindow& window, const SkinRecord& skin, int hour, int minute,
                     int second);

// A clock with no skin yet, drawn on the test window; made after the window and gone before it.
inline Clock ClockOn(const TestWindow& window) {
  Clock clock;
  clock.window = window.Window();
  return clock;
}
