#pragma once
// A real clock window for tests, handed to the platform layer as the clock window for the
// object's lifetime: a layered tool window on Windows, a FaceWindow (offscreen Qt) on Linux.

#include <cstdint>
#include <vector>

class TestWindow {
 public:
  TestWindow(int left, int top, int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // True where the window's presented image can be read back (Linux); a layered window's
  // cannot be.
  static bool CanReadFace();
  // Changes whenever a face is presented; 0 before the first or where it can't be read.
  std::uint64_t FaceKey() const;
  // The presented face's pixel as premultiplied 0xAARRGGBB; 0 outside it or where unreadable.
  std::uint32_t FacePixel(int x, int y) const;
  // The window's pixels as the window system holds them, rows top to bottom, 0xAARRGGBB (alpha
  // as the window system reports it); false where they can't be read.
  bool ReadScreen(std::vector<std::uint32_t>* pixels, int* width, int* height) const;
  // Where the window is cut to its shape (Linux with no compositor): whether that shape is
  // exactly the presented face's pixels at least half opaque. False where there is no shape.
  bool ShapeIsTheFace() const;

 private:
  void* window_ = nullptr;
};
