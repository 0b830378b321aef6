#include "platform/win32/FaceBitmap.h"

#include "platform/win32/Image.h"

#include <algorithm>
#include <cstring>

namespace platform {

FaceBitmap::FaceBitmap(int w, int h) : width(w), height(h), memoryDc(CreateCompatibleDC(nullptr)) {
  if (w <= 0 || h <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // positive: rows stored bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const long long stride = ((static_cast<long long>(w) * 32 + 31) / 8) & ~3LL;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(stride * h);
  void* pixels = nullptr;
  bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (!bitmap || pixels == nullptr) {
    bitmap.Reset();
    return;
  }
  bits = static_cast<std::uint8_t*>(pixels);
  std::memset(bits, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  selection.emplace(memoryDc.Get(), bitmap.Get());

  graphics = MakeGraphics(memoryDc.Get());
  if (graphics) {
    graphics->SetPageScale(1.0f);
    graphics->SetPageUnit(Gdiplus::UnitPixel);
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeNone);
  }
}

void FaceBitmap::Draw(const FaceDraw& draw, bool copy, const raster::PixelRect* within) {
  if (!HasPixels() || draw.picture == nullptr) return;
  Gdiplus::Image& picture = draw.picture->picture();
  if (within != nullptr && draw.turn.IsIdentity() &&
      static_cast<int>(picture.GetWidth()) == draw.width &&
      static_cast<int>(picture.GetHeight()) == draw.height) {
    const int left = std::max(within->left, draw.x);
    const int top = std::max(within->top, draw.y);
    const int right = std::min(within->right, draw.x + draw.width);
    const int bottom = std::min(within->bottom, draw.y + draw.height);
    if (left >= right || top >= bottom) return;
    if (copy) graphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics->DrawImage(&picture, Gdiplus::Rect(left, top, right - left, bottom - top),
                        left - draw.x, top - draw.y, right - left, bottom - top,
                        Gdiplus::UnitPixel);
    if (copy) graphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    return;
  }
  // The steps GDI+'s own calls would take, so a draw made again later goes through exactly the
  // transform it went through before.
  if (!draw.turn.IsIdentity()) {
    Gdiplus::Matrix world;
    world.Rotate(draw.turn.degrees, Gdiplus::MatrixOrderAppend);
    world.Translate(draw.turn.dx, draw.turn.dy, Gdiplus::MatrixOrderAppend);
    graphics->SetTransform(&world);
  }
  if (copy) graphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  graphics->DrawImage(&picture, draw.x, draw.y, draw.width, draw.height);
  if (copy) graphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  if (!draw.turn.IsIdentity()) graphics->ResetTransform();
}

void FaceBitmap::CopyFrom(const FaceBitmap& other, const raster::PixelRect& r) {
  if (!HasPixels() || !other.HasPixels() || other.width != width || other.height != height) return;
  const int left = std::max(r.left, 0);
  const int right = std::min(r.right, width);
  if (left >= right) return;
  // What GDI and GDI+ still hold back goes into both faces first.
  other.graphics->Flush(Gdiplus::FlushIntentionSync);
  graphics->Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y) {
    // Rows are stored bottom-up.
    const std::size_t row = static_cast<std::size_t>(height - 1 - y) * stride;
    std::memcpy(bits + row + static_cast<std::size_t>(left) * 4,
                other.bits + row + static_cast<std::size_t>(left) * 4,
                static_cast<std::size_t>(right - left) * 4);
  }
}

std::uint32_t FaceBitmap::PixelAt(int x, int y) {
  if (!HasPixels() || x < 0 || y < 0 || x >= width || y >= height) return 0;
  graphics->Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
  const std::size_t row = static_cast<std::size_t>(height - 1 - y);
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, bits + (row * width + x) * 4, 4);
  return pixel;
}

}  // namespace platform
