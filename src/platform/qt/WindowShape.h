#pragma once
// A window without a compositor cannot blend with the desktop: it is cut to the face's visible
// pixels and shows them in straight colour.

#include <QImage>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdint>

namespace platform {

// The face pixels in `area` that a window without a compositor shows: those at least half
// opaque. The rest let the desktop through.
QRegion VisibleRegion(const QImage& face, const QRegion& area);

// What such a window shows for a premultiplied face pixel: its own colour, not premultiplied,
// fully opaque, where it is visible; nothing (0) elsewhere.
inline std::uint32_t ShapedPixel(std::uint32_t premultiplied) {
  const std::uint32_t alpha = premultiplied >> 24;
  if (alpha == 255) return premultiplied;
  if (alpha < 128) return 0;
  const auto straight = [&](int shift) {
    const std::uint32_t channel = (premultiplied >> shift) & 0xFF;
    const std::uint32_t value = (channel * 255 + alpha / 2) / alpha;
    return (value > 255 ? 255 : value) << shift;
  };
  return 0xFF000000u | straight(16) | straight(8) | straight(0);
}

// Sets the X window's shape in device pixels; null removes it. Set on the X window itself, since
// a mask given to Qt is in scaled pixels and could not follow the face pixel for pixel.
void SetShape(xcb_window_t window, const QRegion* shape);

}  // namespace platform
