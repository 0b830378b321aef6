#include "platform/ClockWindow.h"

#include "platform/Surface.h"
#include "platform/win32/ClockWindowWin32.h"
#include "platform/win32/LiveObjects.h"
#include "platform/win32/SurfaceWin32.h"

#include <cstring>

namespace platform {

namespace {

// A window property rather than a field of ours: the window is the only thing a frame knows.
const wchar_t KEPT_FACES[] = L"skinclock.presentedFaces";

// The surface's bottom-up DIB, turned the right way up.
void KeepFace(const Surface::Impl& face, PresentedFace& kept) {
  kept.width = face.width;
  kept.height = face.height;
  kept.pixels.resize(static_cast<std::size_t>(face.width) * face.height);
  for (int y = 0; y < face.height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(face.height - 1 - y);
    std::memcpy(&kept.pixels[static_cast<std::size_t>(y) * face.width],
                face.bits + stored * face.width * 4, static_cast<std::size_t>(face.width) * 4);
  }
  ++kept.serial;
}

POINT TopLeftOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top};
}

}  // namespace

void KeepPresentedFaces(HWND window, PresentedFace* faces) {
  if (faces == nullptr) {
    RemovePropW(window, KEPT_FACES);
    return;
  }
  *faces = PresentedFace{};
  SetPropW(window, KEPT_FACES, faces);
}

bool ClockWindow::Exists() const { return native_ != nullptr && IsWindow(HandleOf(*this)); }

PixelRect ClockWindow::Rect() const {
  RECT rect{};
  if (native_ != nullptr) GetWindowRect(HandleOf(*this), &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

void ClockWindow::Resize(int width, int height) const {
  SetWindowPos(HandleOf(*this), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
}

struct WindowFrame::Impl {
  Impl(HWND target, int width, int height)
      : window(target),
        size{width, height},
        destination(TopLeftOf(target)),
        windowDc(target),
        surface(std::make_unique<Surface>(
            std::make_unique<Surface::Impl>(windowDc.Get(), width, height))) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  HWND window;
  SIZE size;
  POINT destination;
  // Made before the surface and so released after it: the surface (graphics, bitmap, memory
  // context) goes before the window's context.
  WindowDc windowDc;
  std::unique_ptr<Surface> surface;
};

WindowFrame::WindowFrame(const ClockWindow& window, int width, int height)
    : impl_(std::make_unique<Impl>(HandleOf(window), width, height)) {}
WindowFrame::~WindowFrame() = default;

Surface& WindowFrame::surface() { return *impl_->surface; }

void WindowFrame::Present() {
  Surface::Impl& face = impl_->surface->impl();
  if (face.graphics) face.graphics->Flush(Gdiplus::FlushIntentionSync);
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL taken =
      UpdateLayeredWindow(impl_->window, impl_->windowDc.Get(), &impl_->destination, &impl_->size,
                          face.memoryDc.Get(), &source, 0, &blend, ULW_ALPHA);
  if (!taken || face.bits == nullptr) return;
  auto* kept = static_cast<PresentedFace*>(GetPropW(impl_->window, KEPT_FACES));
  if (kept != nullptr) KeepFace(face, *kept);
}

}  // namespace platform
