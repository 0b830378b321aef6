#pragma once

namespace raster {

// Screen pixels, right and bottom one past the last pixel (as a Win32 RECT or an X geometry).
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

}  // namespace raster
