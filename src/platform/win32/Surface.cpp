#include "platform/Surface.h"

#include "platform/FaceFrame.h"
#include "platform/win32/FaceBitmap.h"

#include <utility>

namespace platform {

// GDI+ puts pixel centres on whole coordinates, so a turned picture lands up to about 0.7 pixel
// off where the centres' own convention puts it, and its bilinear taps reach a pixel from a
// centre: about 1.2 in all. Under wine 1 is enough and 0.5 is not.
double DrawReach() { return 2; }

struct Surface::Impl {
  Impl(int width, int height) : face(width, height) {}
  FaceBitmap face;
  // True until the first draw: every pixel is still the zeroed transparent black.
  bool untouched = true;
};

Surface::Surface(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
Surface::~Surface() = default;

bool Surface::HasPixels() const { return impl_->face.HasPixels(); }

void Surface::Paint(const FaceFrame& frame) {
  if (!HasPixels()) return;
  // Over pixels that are all still transparent, source-over is a plain copy: the dial's case.
  for (const FaceDraw& draw : frame.draws) {
    impl_->face.Draw(draw, std::exchange(impl_->untouched, false));
  }
}

std::uint32_t PixelAt(const Surface& surface, int x, int y) {
  return surface.impl_->face.PixelAt(x, y);
}

bool Surface::SavePng(const std::wstring& path) const {
  FaceBitmap& face = impl_->face;
  if (!face.HasPixels()) return false;
  face.graphics->Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
  // The DIB is bottom-up: start at the last row and walk upwards.
  const INT stride = face.width * 4;
  std::uint8_t* top = face.bits + static_cast<std::size_t>(face.height - 1) * stride;
  Gdiplus::Bitmap view(face.width, face.height, -stride, PixelFormat32bppPARGB, top);
  // {557CF406-1A04-11D3-9A73-0000F81EF32E}: GDI+'s built-in PNG encoder.
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  return view.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace platform
