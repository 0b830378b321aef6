#include "platform/ClockWindow.h"

#include "raster/FaceArea.h"
#include "raster/ImageCheck.h"
#include "platform/Surface.h"
#include "platform/win32/ClockWindowWin32.h"
#include "platform/win32/ImageWin32.h"
#include "platform/win32/PresentedFaces.h"
#include "platform/win32/SurfaceWin32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr UINT_PTR KEPT_FACE_SUBCLASS = 0x5C0C;

// The face a window shows, kept from one tick to the next with its DIB section and its graphics
// object, and the draws that made it; made again for another size or another dial.
struct KeptFace {
  KeptFace(int width, int height) : face(nullptr, width, height) {}
  Surface::Impl face;
  std::vector<raster::PlacedDraw> drawn;
  // What the face holds and the window has not taken yet: the bounds of it, and whether the
  // window must take it whole, with its place and size (a face made afresh).
  std::optional<raster::PixelRect> unshown;
  bool unshownWhole = false;
};

// What the platform keeps for each clock window, in the process rather than as window properties,
// which wine reads through a round trip to its server on every frame. Windows are made, drawn on
// and destroyed on one thread.
struct WindowState {
  std::unique_ptr<KeptFace> kept;
  PresentedFace* faces = nullptr;
  // A ComposeOnly lives for the window.
  bool composeOnly = false;
};
std::map<HWND, WindowState>& States() {
  static std::map<HWND, WindowState> states;
  return states;
}

KeptFace* KeptFaceOf(HWND window) {
  const auto found = States().find(window);
  return found == States().end() ? nullptr : found->second.kept.get();
}

PresentedFace* PresentedFacesOf(HWND window) {
  const auto found = States().find(window);
  return found == States().end() ? nullptr : found->second.faces;
}

bool ComposingOnly(HWND window) {
  const auto found = States().find(window);
  return found != States().end() && found->second.composeOnly;
}

// A window's entry goes once nothing in it is in use.
void EraseIfUnused(HWND window) {
  const auto found = States().find(window);
  if (found == States().end()) return;
  const WindowState& state = found->second;
  if (!state.kept && state.faces == nullptr && !state.composeOnly) States().erase(found);
}

void ForgetKeptFace(HWND window) {
  const auto found = States().find(window);
  if (found == States().end()) return;
  found->second.kept.reset();
  EraseIfUnused(window);
}

// The kept face goes with its window, whichever shell made the window.
LRESULT CALLBACK KeptFaceOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
  if (message == WM_NCDESTROY) {
    // Its handle may name another window later.
    States().erase(window);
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
  auto made = std::unique_ptr<KeptFace>(new (std::nothrow) KeptFace(width, height));
  if (!made || !made->face.graphics || made->face.bits == nullptr ||
      !SetWindowSubclass(window, KeptFaceOwner, KEPT_FACE_SUBCLASS, 0)) {
    return nullptr;
  }
  kept = made.get();
  States()[window].kept = std::move(made);
  return kept;
}

// Whether the quad's bounding box meets any rectangle of the area, as far wider as a draw can
// reach past its picture and a pixel more.
bool Meets(const raster::FaceQuad& quad, const std::vector<raster::PixelRect>& area) {
  const double reach = DrawReach() + 1;
  double left = quad.corners[0].x, right = left, top = quad.corners[0].y, bottom = top;
  for (const raster::FacePoint& corner : quad.corners) {
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  for (const raster::PixelRect& r : area) {
    if (left - reach < r.right && right + reach > r.left && top - reach < r.bottom &&
        bottom + reach > r.top) {
      return true;
    }
  }
  return false;
}

// Makes the draws again inside the area's bounding rectangle, over what was there: the first draw
// copied, the others blended, each through the transform it was recorded with. One rectangle:
// GDI+ turns a clip of many into a region again on every draw, which costs more than the pixels
// the rectangle adds.
void Compose(Surface::Impl& face, const std::vector<RecordedDraw>& draws,
             const std::vector<raster::PixelRect>& area) {
  Gdiplus::Graphics& graphics = *face.graphics;
  const raster::PixelRect r = raster::Bounds(area);
  graphics.SetClip(Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top));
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
    // GDI+ resamples a turned picture whole whatever the clip: one that lies wholly outside the
    // area is left out, which changes no pixel.
    if (i > 0 && !Meets(draw.placed.quad, area)) continue;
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
void KeepFace(const Surface::Impl& face, const raster::PixelRect& dirty, PresentedFace& kept) {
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

// The window takes what its kept face holds and it has not taken yet.
bool ShowUnshown(HWND window, KeptFace& kept) {
  if (!kept.unshown) return false;
  const bool whole = kept.unshownWhole;
  const raster::PixelRect bounds = *kept.unshown;
  RECT dirty{bounds.left, bounds.top, bounds.right, bounds.bottom};
  POINT destination = TopLeftOf(window);
  SIZE size{kept.face.width, kept.face.height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO update{};
  update.cbSize = sizeof update;
  // A window that keeps its place and size is given neither: the window system then moves
  // nothing and sends no message about it.
  update.pptDst = whole ? &destination : nullptr;
  update.psize = whole ? &size : nullptr;
  update.hdcSrc = kept.face.memoryDc.Get();
  update.pptSrc = &source;
  update.pblend = &blend;
  update.dwFlags = ULW_ALPHA;
  update.prcDirty = whole ? nullptr : &dirty;
  if (!UpdateLayeredWindowIndirect(window, &update)) {
    // What the window shows is not known: the next frame makes the face again, whole.
    kept.drawn.clear();
    return false;
  }
  kept.unshown.reset();
  kept.unshownWhole = false;
  if (PresentedFace* const faces = PresentedFacesOf(window)) KeepFace(kept.face, bounds, *faces);
  return true;
}

}  // namespace

void KeepPresentedFaces(HWND window, PresentedFace* faces) {
  if (faces != nullptr) *faces = PresentedFace{};
  States()[window].faces = faces;
  EraseIfUnused(window);
}

ComposeOnly::ComposeOnly(HWND window) : window_(window) { States()[window].composeOnly = true; }

ComposeOnly::~ComposeOnly() {
  const auto found = States().find(window_);
  if (found == States().end()) return;
  found->second.composeOnly = false;
  EraseIfUnused(window_);
}

bool ShowComposed(HWND window) {
  KeptFace* const kept = KeptFaceOf(window);
  return kept != nullptr && ShowUnshown(window, *kept);
}

bool ClockWindow::Exists() const { return native_ != nullptr && IsWindow(HandleOf(*this)); }

raster::PixelRect ClockWindow::Rect() const {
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
        surface(std::make_unique<Surface>(std::make_unique<Surface::Impl>(width, height, &draws))) {
  }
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
  std::vector<raster::PlacedDraw> placed;
  placed.reserve(draws.size());
  for (const RecordedDraw& draw : draws) placed.push_back(draw.placed);
  const std::vector<raster::PixelRect> area =
      whole ? std::vector<raster::PixelRect>{{0, 0, width, height}}
            : raster::ChangedArea(kept->drawn, placed, width, height, DrawReach());
  if (!area.empty()) {
    Compose(kept->face, draws, area);
    kept->drawn = std::move(placed);
    // With what an earlier frame composed and the window has not taken yet.
    const raster::PixelRect bounds = raster::Bounds(area);
    kept->unshown = kept->unshown ? raster::Bounds({*kept->unshown, bounds}) : bounds;
    kept->unshownWhole = kept->unshownWhole || whole;
  }
  if (ComposingOnly(impl_->window)) return;
  if (!kept->unshown) {
    // The same face again: the window shows it already.
    if (PresentedFace* const faces = PresentedFacesOf(impl_->window)) ++faces->serial;
    return;
  }
  ShowUnshown(impl_->window, *kept);
}

void AllowFaceSizedWindow(MINMAXINFO& limits) {
  constexpr LONG largest = static_cast<LONG>(raster::MAX_PICTURE_SIDE);
  limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, largest);
  limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, largest);
}

}  // namespace platform
