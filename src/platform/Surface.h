#pragma once
// A face in memory, off any screen: W x H pixels of premultiplied BGRA, cleared to fully
// transparent, that frames are painted on. What the skin tool renders and the tests compare a
// window's face with.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct FaceFrame;

class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // False when the bitmap could not be made (also for a width or height of 0); painting on such
  // a surface does nothing.
  bool HasPixels() const;

  // Paints the frame's draws in order, each source-over the ones before; on a surface still
  // untouched the first is copied, as a window paints a face of its own.
  void Paint(const FaceFrame& frame);

  // Writes the surface as a PNG with alpha (straight, not premultiplied). False on failure.
  bool SavePng(const std::wstring& path) const;

  struct Impl;

 private:
  // Tests read the pixels back (tests/support/PlatformSeam.h).
  friend std::uint32_t PixelAt(const Surface& surface, int x, int y);
  std::unique_ptr<Impl> impl_;
};

// How far past a picture's pixel that is not transparent a draw can put colour down, in picture
// pixels: what the change finding takes around a picture's outline.
double DrawReach();

}  // namespace platform
