#include "platform/Surface.h"

#include "platform/win32/ImageWin32.h"
#include "platform/win32/LiveObjects.h"
#include "platform/win32/SurfaceWin32.h"

#include <cstring>
#include <utility>
#include <vector>

namespace platform {

// GDI+ puts pixel centres on whole coordinates, so a turned picture lands up to about 0.7 pixel
// off where the centres' own convention puts it, and its bilinear taps reach a pixel from a
// centre: about 1.2 in all. Under wine 1 is enough and 0.5 is not.
double DrawReach() { return 2; }

Surface::Impl::Impl(HDC compatible, int w, int h)
    : width(w), height(h), memoryDc(CreateCompatibleDC(compatible)) {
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

Surface::Impl::Impl(int w, int h, std::vector<RecordedDraw>* drawn)
    : width(w), height(h), record(drawn) {}

void Surface::Impl::Draw(const Image& image, int x, int y, int w, int h, bool copy) {
  if (copy) graphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  graphics->DrawImage(&image.picture(), x, y, w, h);
  if (copy) graphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

Surface::Surface(int width, int height) : impl_(std::make_unique<Impl>(nullptr, width, height)) {}
Surface::Surface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Surface::~Surface() = default;

bool Surface::HasPixels() const {
  return impl_->record != nullptr ? impl_->width > 0 && impl_->height > 0 : impl_->bits != nullptr;
}
int Surface::Width() const { return impl_->width; }
int Surface::Height() const { return impl_->height; }

void Surface::DrawImage(const Image& image, int x, int y, int width, int height) {
  if (impl_->record != nullptr) {
    RecordedDraw draw{&image, x, y, width, height, {}, {image.key(), {}, image.outline()}};
    impl_->world.GetElements(draw.world);
    Gdiplus::PointF corners[4] = {
        {static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y)},
        {static_cast<Gdiplus::REAL>(x + width), static_cast<Gdiplus::REAL>(y)},
        {static_cast<Gdiplus::REAL>(x + width), static_cast<Gdiplus::REAL>(y + height)},
        {static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y + height)}};
    impl_->world.TransformPoints(corners, 4);
    for (int i = 0; i < 4; ++i) draw.placed.quad.corners[i] = {corners[i].X, corners[i].Y};
    impl_->record->push_back(draw);
    return;
  }
  if (!impl_->graphics) return;
  // Over pixels that are all still transparent, source-over is a plain copy: the dial's case.
  impl_->Draw(image, x, y, width, height, std::exchange(impl_->untouched, false));
}

// A frame's transform is GDI+'s own matrix, made by the same steps, so a draw made again later
// goes through exactly the transform it would have gone through at once.
void Surface::RotateWorld(float degrees) {
  if (impl_->record != nullptr) impl_->world.Rotate(degrees, Gdiplus::MatrixOrderAppend);
  if (impl_->graphics) impl_->graphics->RotateTransform(degrees, Gdiplus::MatrixOrderAppend);
}

void Surface::TranslateWorld(float dx, float dy) {
  if (impl_->record != nullptr) impl_->world.Translate(dx, dy, Gdiplus::MatrixOrderAppend);
  if (impl_->graphics) impl_->graphics->TranslateTransform(dx, dy, Gdiplus::MatrixOrderAppend);
}

void Surface::ResetWorld() {
  if (impl_->record != nullptr) impl_->world.Reset();
  if (impl_->graphics) impl_->graphics->ResetTransform();
}

std::uint32_t Surface::PixelAt(int x, int y) const {
  if (!HasPixels() || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return 0;
  if (impl_->graphics) impl_->graphics->Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
  const std::size_t row = static_cast<std::size_t>(impl_->height - 1 - y);
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, impl_->bits + (row * impl_->width + x) * 4, 4);
  return pixel;
}

bool Surface::SavePng(const std::wstring& path) const {
  if (!HasPixels()) return false;
  if (impl_->graphics) impl_->graphics->Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
  // The DIB is bottom-up: start at the last row and walk upwards.
  const INT stride = impl_->width * 4;
  std::uint8_t* top = impl_->bits + static_cast<std::size_t>(impl_->height - 1) * stride;
  Gdiplus::Bitmap view(impl_->width, impl_->height, -stride, PixelFormat32bppPARGB, top);
  // {557CF406-1A04-11D3-9A73-0000F81EF32E}: GDI+'s built-in PNG encoder.
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  return view.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace platform
