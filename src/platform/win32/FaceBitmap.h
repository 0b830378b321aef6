#pragma once
// A face in memory on Windows: a memory device context holding a 32-bit bottom-up DIB section of
// premultiplied pixels and a GDI+ graphics object drawing into it. What a surface is, and what the
// layered window keeps from one frame to the next and hands the window system.

#include "platform/FaceFrame.h"
#include "platform/win32/Guards.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

namespace platform {

struct FaceBitmap {
  // Makes the memory device context compatible with the screen, the zeroed bitmap and the
  // graphics object; a bitmap that can't be made leaves only the context (HasPixels false).
  FaceBitmap(int width, int height);
  FaceBitmap(const FaceBitmap&) = delete;
  FaceBitmap& operator=(const FaceBitmap&) = delete;

  bool HasPixels() const { return bits != nullptr && graphics != nullptr; }
  // Draws the picture scaled into its rectangle and turned, through GDI+'s own transform made by
  // the turn's steps: as a copy of the picture's pixels, or blended over what is there. `within`,
  // where given, is all of the face the draw must reach: a picture that lies unturned at its own
  // size is then drawn there alone, the same pixels, which GDI+ would otherwise copy whole
  // whatever the clip.
  void Draw(const FaceDraw& draw, bool copy, const raster::PixelRect* within = nullptr);
  // The rectangle's pixels as they are in another face of the same size.
  void CopyFrom(const FaceBitmap& other, const raster::PixelRect& r);
  // The pixel at (x, y), top-left origin, as premultiplied 0xAARRGGBB, once GDI+ has finished.
  std::uint32_t PixelAt(int x, int y);

  int width = 0;
  int height = 0;
  // In the order they are made, so that they go in the reverse one: the graphics object, then the
  // bitmap selected out and deleted, then the memory context.
  MemoryDc memoryDc;
  Bitmap bitmap;
  std::optional<Selection> selection;
  Graphics graphics;
  std::uint8_t* bits = nullptr;
};

}  // namespace platform
