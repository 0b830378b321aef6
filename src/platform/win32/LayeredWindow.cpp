#include "platform/win32/LayeredWindow.h"

#include "platform/Surface.h"
#include "raster/FaceArea.h"
#include "raster/ImageCheck.h"

#include <algorithm>
#include <new>

namespace platform {

namespace {

// Whether the quad's bounding box meets the rectangle, as far wider as a draw can reach past its
// picture and a pixel more.
bool Meets(const raster::FaceQuad& quad, const raster::PixelRect& r) {
  const double reach = DrawReach() + 1;
  double left = quad.corners[0].x, right = left, top = quad.corners[0].y, bottom = top;
  for (const raster::FacePoint& corner : quad.corners) {
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  return left - reach < r.right && right + reach > r.left && top - reach < r.bottom &&
         bottom + reach > r.top;
}

// Makes the first `count` draws again inside the rectangle (a changed area's bounds), over what
// was there: the first draw copied, the others blended. One rectangle: GDI+ turns a clip of many
// into a region again on every draw, which costs more than the pixels the rectangle adds.
void ComposeArea(FaceBitmap& face, const std::vector<FaceDraw>& draws, std::size_t count,
                 const raster::PixelRect& r) {
  Gdiplus::Graphics& graphics = *face.graphics;
  graphics.SetClip(Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  // A first draw copied over the whole face (the dial) replaces every pixel: it is the clear.
  const FaceDraw& under = draws.front();
  const bool covers = under.x == 0 && under.y == 0 && under.width == face.width &&
                      under.height == face.height && under.turn.IsIdentity();
  if (!covers) {
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const FaceDraw& draw = draws[i];
    // GDI+ resamples a turned picture whole whatever the clip: one that lies wholly outside the
    // rectangle is left out, which changes no pixel. Within it every pixel is made again, the
    // parts of the area and what lies between them alike.
    if (i > 0 && !Meets(draw.placed.quad, r)) continue;
    face.Draw(draw, i == 0, &r);
  }
  graphics.ResetClip();
  graphics.Flush(Gdiplus::FlushIntentionSync);
}

// The rectangle made again as the face below has it, with the draws from `first` on over it.
void ComposeOver(FaceBitmap& face, const FaceBitmap& below, const std::vector<FaceDraw>& draws,
                 std::size_t first, const raster::PixelRect& r) {
  face.CopyFrom(below, r);
  Gdiplus::Graphics& graphics = *face.graphics;
  graphics.SetClip(Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  for (std::size_t i = first; i < draws.size(); ++i) {
    if (Meets(draws[i].placed.quad, r)) face.Draw(draws[i], false, &r);
  }
  graphics.ResetClip();
  graphics.Flush(Gdiplus::FlushIntentionSync);
}

}  // namespace

raster::PixelRect LayeredWindow::Rect() const {
  RECT rect{};
  GetWindowRect(window_, &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

void LayeredWindow::Resize(int width, int height) {
  SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
}

bool LayeredWindow::Compose(const FaceFrame& frame) {
  if (frame.draws.empty() || frame.width <= 0 || frame.height <= 0) return false;
  const bool whole = !kept_ || kept_->face.width != frame.width ||
                     kept_->face.height != frame.height || kept_->drawn.empty() ||
                     kept_->drawn.front().key != frame.draws.front().placed.key;
  if (whole) {
    kept_.reset();
    auto made = std::unique_ptr<KeptFace>(new (std::nothrow) KeptFace(frame.width, frame.height));
    if (!made || !made->face.HasPixels()) return false;
    kept_ = std::move(made);
  }
  std::vector<raster::PlacedDraw> placed = frame.Placed();
  const std::vector<raster::PixelRect> area =
      whole ? std::vector<raster::PixelRect>{{0, 0, frame.width, frame.height}}
            : raster::ChangedArea(kept_->drawn, placed, frame.width, frame.height, DrawReach());
  if (area.empty()) return true;
  const raster::PixelRect bounds = raster::Bounds(area);
  if (!ComposeOverBelow(frame, placed, bounds)) {
    ComposeArea(kept_->face, frame.draws, frame.draws.size(), bounds);
  }
  kept_->drawn = std::move(placed);
  // With what an earlier frame composed and the window has not taken yet.
  kept_->unshown = kept_->unshown ? raster::Bounds({*kept_->unshown, bounds}) : bounds;
  kept_->unshownWhole = kept_->unshownWhole || whole;
  return true;
}

bool LayeredWindow::ComposeOverBelow(const FaceFrame& frame,
                                     const std::vector<raster::PlacedDraw>& placed,
                                     const raster::PixelRect& bounds) {
  KeptFace& kept = *kept_;
  // The draws before the first that changed since the face before lie below it.
  std::size_t first = 0;
  while (first < placed.size() && first < kept.drawn.size() &&
         placed[first].SameAs(kept.drawn[first])) {
    ++first;
  }
  if (first == 0 || first >= placed.size() ||
      static_cast<long long>(frame.width) * frame.height > MOST_BELOW_PIXELS) {
    return false;
  }
  if (!kept.below) {
    auto made =
        std::unique_ptr<FaceBitmap>(new (std::nothrow) FaceBitmap(frame.width, frame.height));
    if (!made || !made->HasPixels()) return false;
    kept.below = std::move(made);
    kept.belowDrawn.clear();
  }
  std::vector<raster::PlacedDraw> below(placed.begin(),
                                        placed.begin() + static_cast<std::ptrdiff_t>(first));
  const std::vector<raster::PixelRect> belowArea =
      kept.belowDrawn.empty()
          ? std::vector<raster::PixelRect>{{0, 0, frame.width, frame.height}}
          : raster::ChangedArea(kept.belowDrawn, below, frame.width, frame.height, DrawReach());
  if (!belowArea.empty()) {
    ComposeArea(*kept.below, frame.draws, first, raster::Bounds(belowArea));
    kept.belowDrawn = std::move(below);
  }
  ComposeOver(kept.face, *kept.below, frame.draws, first, bounds);
  return true;
}

void LayeredWindow::Show(const FaceFrame& frame) {
  // Only what the frame changes is composed and handed over: the window keeps the rest of the
  // face it was given before.
  if (Compose(frame)) ShowUnshown();
}

void LayeredWindow::Prepare(const FaceFrame& frame) { Compose(frame); }

void LayeredWindow::ShowUnshown() {
  // The same face again: the window shows it already.
  if (!kept_->unshown) return;
  const bool whole = kept_->unshownWhole;
  const raster::PixelRect bounds = *kept_->unshown;
  RECT dirty{bounds.left, bounds.top, bounds.right, bounds.bottom};
  RECT rect{};
  GetWindowRect(window_, &rect);
  POINT destination{rect.left, rect.top};
  SIZE size{kept_->face.width, kept_->face.height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO update{};
  update.cbSize = sizeof update;
  // A window that keeps its place and size is given neither: the window system then moves
  // nothing and sends no message about it.
  update.pptDst = whole ? &destination : nullptr;
  update.psize = whole ? &size : nullptr;
  update.hdcSrc = kept_->face.memoryDc.Get();
  update.pptSrc = &source;
  update.pblend = &blend;
  update.dwFlags = ULW_ALPHA;
  update.prcDirty = whole ? nullptr : &dirty;
  if (!update_(window_, &update)) {
    // What the window shows is not known: the next frame makes the face again, whole.
    kept_->drawn.clear();
    return;
  }
  kept_->unshown.reset();
  kept_->unshownWhole = false;
}

void AllowFaceSizedWindow(MINMAXINFO& limits) {
  constexpr LONG largest = static_cast<LONG>(raster::MAX_PICTURE_SIDE);
  limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, largest);
  limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, largest);
  limits.ptMinTrackSize.x = 1;
  limits.ptMinTrackSize.y = 1;
}

}  // namespace platform
