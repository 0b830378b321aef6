#pragma once
// The drawing surface a face is composed on: W x H pixels of premultiplied BGRA, cleared to fully
// transparent, with a world transform that maps image coordinates to surface pixels.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Image;

class Surface {
 public:
  // An off-screen surface, for tests and tools; the clock window's comes from WindowFrame.
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // False when the bitmap could not be made (also for a width or height of 0); drawing on such
  // a surface does nothing.
  bool HasPixels() const;
  int Width() const;
  int Height() const;

  // Draws the whole image scaled into (x, y, width, height), through the world transform,
  // source-over. An image with no picture draws nothing.
  void DrawImage(const Image& image, int x, int y, int width, int height);

  // Each appended step acts after the transform already set; rotation is clockwise on this
  // y-down surface.
  void RotateWorld(float degrees);
  void TranslateWorld(float dx, float dy);
  void ResetWorld();

  // The pixel at (x, y), top-left origin, as premultiplied 0xAARRGGBB; 0 outside the surface.
  std::uint32_t PixelAt(int x, int y) const;

  // Writes the surface as a PNG with alpha (straight, not premultiplied). False on failure.
  bool SavePng(const std::wstring& path) const;

  struct Impl;
  explicit Surface(std::unique_ptr<Impl> impl);
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// How far past a picture's pixel that is not transparent DrawImage can put colour down, in
// picture pixels: what the change finding takes around a picture's outline.
double DrawReach();

}  // namespace platform
