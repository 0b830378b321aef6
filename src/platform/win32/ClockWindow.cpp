#include "platform/ClockWindow.h"

#include "platform/FaceArea.h"
#include "platform/Surface.h"
#include "platform/win32/ClockWindowWin32.h"
#include "platform/win32/ImageWin32.h"
#include "platform/win32/SurfaceWin32.h"

#include <commctrl.h>

#include <cstring>
#include <new>
#include <vector>

namespace platform {

namespace {

// Window properties rather than fields of ours: the window is the only thing a frame knows.
const wchar_t PRESENTED_FACES[] = L"skinclock.presentedFaces";
const wchar_t KEPT_FACE[] = L"skinclock.keptFace";
constexpr UINT_PTR KEPT_FACE_SUBCLASS = 0x5C0C;

// The face a window shows, kept from one tick to the next with its DIB section and its graphics
// object, and the draws that made it; made again for another size or another dial.
struct KeptFace {
  KeptFace(int width, int height) : face(nullptr, width, height) {}
  Surface::Impl face;
  std::vector<PlacedDraw> drawn;
};

KeptFace* KeptFaceOf(HWND window) { return static_cast<KeptFace*>(GetPropW(window, KEPT_FACE)); }

void ForgetKeptFace(HWND window) {
  delete KeptFaceOf(window);
  RemovePropW(window, KEPT_FACE);
}

// The kept face goes with its window, whichever shell made the window.
LRESULT CALLBACK KeptFaceOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR, DWORD_PTR) {
  if (message == WM_NCDESTROY) {
    ForgetKeptFace(window);
    RemoveWindowSubclass(window, KeptFaceOwner, KEPT_FACE_SUBCLASS);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// The kept face for a frame of this size whose first draw is `dial`: the one there, or a new one
// (whole = true) when there was none, it had another size or another dial. Null when no bitmap
// could be made.
KeptFace* FaceForFrame(HWND window, int width, int height, std::int64_t dial, bool* whole) {
  KeptFace* kept = KeptFaceOf(window);
  *whole = kept == nullptr || kept->face.width != width || kept->face.height != height ||
           kept->drawn.empty() || kept->drawn.front().key != dial;
  if (!*whole) return kept;
  ForgetKeptFace(window);
  kept = new (std::nothrow) KeptFace(width, height);
  if (kept == nullptr) return nullptr;
  if (!kept->face.graphics || kept->face.bits == nullptr ||
      !SetWindowSubclass(window, KeptFaceOwner, KEPT_FACE_SUBCLASS, 0) ||
      !SetPropW(window, KEPT_FACE, kept)) {
    delete kept;
    return nullptr;
  }
  return kept;
}

// Makes the draws again inside `area` only, over what was there: the first draw copied, the
// others blended, each through the transform it was recorded with.
void Compose(Surface::Impl& face, const std::vector<RecordedDraw>& draws,
             const std::vector<PixelRect>& area) {
  Gdiplus::Graphics& graphics = *face.graphics;
  bool first = true;
  for (const PixelRect& r : area) {
    const Gdiplus::Rect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    graphics.SetClip(rect, first ? Gdiplus::CombineModeReplace : Gdiplus::CombineModeUnion);
    first = false;
  }
  // A first draw copied over the whole face (the dial) replaces every pixel: it is the clear.
  const RecordedDraw& under = draws.front();
  const bool covers = under.x == 0 && under.y == 0 && under.width == face.width &&
                      under.height == face.height && under.world[0] == 1 && under.world[1] == 0 &&
                      under.world[2] == 0 && under.world[3] == 1 && under.world[4] == 0 &&
                      under.world[5] == 0;
  if (!covers) {
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  }
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const RecordedDraw& draw = draws[i];
    const Gdiplus::Matrix world(draw.world[0], draw.world[1], draw.world[2], draw.world[3],
                                draw.world[4], draw.world[5]);
    graphics.SetTransform(&world);
    face.Draw(*draw.image, draw.x, draw.y, draw.width, draw.height, i == 0);
  }
  graphics.ResetTransform();
  graphics.ResetClip();
  graphics.Flush(Gdiplus::FlushIntentionSync);
}

// What the window took, for tests: the dirty rectangle's pixels copied from the face, the right
// way up, over the faces it took before; a new size starts afresh.
void KeepFace(const Surface::Impl& face, const PixelRect& dirty, PresentedFace& kept) {
  if (kept.width != face.width || kept.height != face.height) {
    kept.width = face.width;
    kept.height = face.height;
    kept.pixels.assign(static_cast<std::size_t>(face.width) * face.height, 0);
  }
  for (int y = dirty.top; y < dirty.bottom; ++y) {
    const std::size_t stored = static_cast<std::size_t>(face.height - 1 - y);
    std::memcpy(&kept.pixels[static_cast<std::size_t>(y) * face.width + dirty.left],
                face.bits + (stored * face.width + dirty.left) * 4,
                static_cast<std::size_t>(dirty.right - dirty.left) * 4);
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
    RemovePropW(window, PRESENTED_FACES);
    return;
  }
  *faces = PresentedFace{};
  SetPropW(window, PRESENTED_FACES, faces);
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
      : window(target), surface(std::make_unique<Surface>(
                            std::make_unique<Surface::Impl>(width, height, &draws))) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  HWND window;
  std::vector<RecordedDraw> draws;
  std::unique_ptr<Surface> surface;
};

WindowFrame::WindowFrame(const ClockWindow& window, int width, int height)
    : impl_(std::make_unique<Impl>(HandleOf(window), width, height)) {}
WindowFrame::~WindowFrame() = default;

Surface& WindowFrame::surface() { return *impl_->surface; }

// Only what the draws change is composed and handed over: the window keeps the rest of the face
// it was given before.
void WindowFrame::Present() {
  const Surface& frame = *impl_->surface;
  const std::vector<RecordedDraw>& draws = impl_->draws;
  if (!frame.HasPixels() || draws.empty()) return;
  const int width = frame.Width();
  const int height = frame.Height();
  bool whole = true;
  KeptFace* kept = FaceForFrame(impl_->window, width, height, draws.front().placed.key, &whole);
  if (kept == nullptr) return;
  std::vector<PlacedDraw> placed;
  placed.reserve(draws.size());
  for (const RecordedDraw& draw : draws) placed.push_back(draw.placed);
  const std::vector<PixelRect> area =
      whole ? std::vector<PixelRect>{{0, 0, width, height}}
            : ChangedArea(kept->drawn, placed, width, height);
  auto* faces = static_cast<PresentedFace*>(GetPropW(impl_->window, PRESENTED_FACES));
  if (area.empty()) {
    // The same face again: the window shows it already.
    if (faces != nullptr) ++faces->serial;
    return;
  }
  // Until the window has taken it, the face is not what was drawn before: a failure below
  // leaves the next frame to draw it whole.
  kept->drawn.clear();
  Compose(kept->face, draws, area);

  const PixelRect bounds = Bounds(area);
  RECT dirty{bounds.left, bounds.top, bounds.right, bounds.bottom};
  POINT destination = TopLeftOf(impl_->window);
  SIZE size{width, height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO update{};
  update.cbSize = sizeof update;
  // A window that keeps its place and size is given neither: the window system then moves
  // nothing and sends no message about it.
  update.pptDst = whole ? &destination : nullptr;
  update.psize = whole ? &size : nullptr;
  update.hdcSrc = kept->face.memoryDc.Get();
  update.pptSrc = &source;
  update.pblend = &blend;
  update.dwFlags = ULW_ALPHA;
  update.prcDirty = whole ? nullptr : &dirty;
  if (!UpdateLayeredWindowIndirect(impl_->window, &update)) return;
  kept->drawn = std::move(placed);
  if (faces != nullptr) KeepFace(kept->face, bounds, *faces);
}

}  // namespace platform
