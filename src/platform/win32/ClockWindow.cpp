#include "platform/ClockWindow.h"

#include "platform/Surface.h"
#include "platform/win32/ClockWindowWin32.h"
#include "platform/win32/LiveObjects.h"
#include "platform/win32/SurfaceWin32.h"

#include <cstring>

namespace platform {

HWND ClockWindow = nullptr;

namespace {

bool KeepingFaces = false;
PresentedFace LastFace;

// The surface's bottom-up DIB, turned the right way up.
void KeepFace(const Surface::Impl& face) {
  LastFace.width = face.width;
  LastFace.height = face.height;
  LastFace.pixels.resize(static_cast<std::size_t>(face.width) * face.height);
  for (int y = 0; y < face.height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(face.height - 1 - y);
    std::memcpy(&LastFace.pixels[static_cast<std::size_t>(y) * face.width],
                face.bits + stored * face.width * 4, static_cast<std::size_t>(face.width) * 4);
  }
  ++LastFace.serial;
}

}  // namespace

void KeepPresentedFaces() {
  KeepingFaces = true;
  LastFace = PresentedFace{};
}

const PresentedFace& LastPresentedFace() { return LastFace; }

bool ClockWindowExists() { return ClockWindow != nullptr && IsWindow(ClockWindow); }

PixelRect ClockWindowRect() {
  RECT rect{};
  if (ClockWindow != nullptr) GetWindowRect(ClockWindow, &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

void ResizeClockWindow(int width, int height) {
  SetWindowPos(ClockWindow, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
}

namespace {

POINT TopLeftOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top};
}

}  // namespace

struct WindowFrame::Impl {
  Impl(int width, int height)
      : size{width, height},
        destination(TopLeftOf(ClockWindow)),
        windowDc(ClockWindow),
        surface(std::make_unique<Surface>(
            std::make_unique<Surface::Impl>(windowDc.Get(), width, height))) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  SIZE size;
  POINT destination;
  // Made before the surface and so released after it: the surface (graphics, bitmap, memory
  // context) goes before the window's context.
  WindowDc windowDc;
  std::unique_ptr<Surface> surface;
};

WindowFrame::WindowFrame(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
WindowFrame::~WindowFrame() = default;

Surface& WindowFrame::surface() { return *impl_->surface; }

void WindowFrame::Present() {
  Surface::Impl& face = impl_->surface->impl();
  if (face.graphics) face.graphics->Flush(Gdiplus::FlushIntentionSync);
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL taken =
      UpdateLayeredWindow(ClockWindow, impl_->windowDc.Get(), &impl_->destination, &impl_->size,
                          face.memoryDc.Get(), &source, 0, &blend, ULW_ALPHA);
  if (taken && KeepingFaces && face.bits != nullptr) KeepFace(face);
}

}  // namespace platform
