#pragma once
// A face surface on Windows: a memory device context holding a 32-bit bottom-up DIB section and
// a GDI+ graphics object drawing into it.

#include "platform/Surface.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>

namespace platform {

struct Surface::Impl {
  // Makes the memory device context compatible with `compatible` (the screen when null), the
  // zeroed bitmap and the graphics object; a bitmap that can't be made leaves only the context.
  Impl(HDC compatible, int width, int height);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  int width = 0;
  int height = 0;
  HDC memoryDc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ kept = nullptr;
  std::uint8_t* bits = nullptr;
  std::unique_ptr<Gdiplus::Graphics> graphics;
  // True until the first draw: every pixel is still the zeroed transparent black.
  bool untouched = true;
};

}  // namespace platform
