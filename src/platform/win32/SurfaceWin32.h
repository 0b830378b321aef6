#pragma once
// A face surface on Windows: a memory device context holding a 32-bit bottom-up DIB section and
// a GDI+ graphics object drawing into it.

#include "platform/Surface.h"
#include "platform/win32/Guards.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

namespace platform {

struct Surface::Impl {
  // Makes the memory device context compatible with `compatible` (the screen when null), the
  // zeroed bitmap and the graphics object; a bitmap that can't be made leaves only the context.
  Impl(HDC compatible, int width, int height);
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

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
};

}  // namespace platform
