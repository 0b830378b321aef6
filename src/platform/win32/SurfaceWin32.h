#pragma once
// A face surface on Windows: a memory device context holding a 32-bit bottom-up DIB section and
// a GDI+ graphics object drawing into it; or, for a clock window's frame, a list of the draws,
// which the window then makes only where they change its kept face.

#include "raster/FaceArea.h"
#include "platform/Surface.h"
#include "platform/win32/Guards.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// One draw as a frame keeps it: enough to make it again, and its place for the change finding.
struct RecordedDraw {
  const Image* image = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // The world transform's six elements, as GDI+ had them.
  Gdiplus::REAL world[6] = {1, 0, 0, 1, 0, 0};
  raster::PlacedDraw placed;
};

struct Surface::Impl {
  // Makes the memory device context compatible with `compatible` (the screen when null), the
  // zeroed bitmap and the graphics object; a bitmap that can't be made leaves only the context.
  Impl(HDC compatible, int width, int height);
  // A frame's surface: nothing is drawn, each draw is appended to *record.
  Impl(int width, int height, std::vector<RecordedDraw>* record);
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Draws as DrawImage does, through `world`, as a copy or blended.
  void Draw(const Image& image, int x, int y, int w, int h, bool copy);

  int width = 0;
  int height = 0;
  // In the order they are made, so that they go in the reverse one: the graphics object, then the
  // bitmap selected out and deleted, then the memory context.
  MemoryDc memoryDc;
  Bitmap bitmap;
  std::optional<Selection> selection;
  Graphics graphics;
  std::uint8_t* bits = nullptr;
  // True until the first draw: every pixel is still the zeroed transparent black.
  bool untouched = true;
  // A frame's: where its draws go, and the world transform they are made through.
  std::vector<RecordedDraw>* record = nullptr;
  Gdiplus::Matrix world;
};

}  // namespace platform
