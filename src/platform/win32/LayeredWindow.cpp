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

// Makes the draws again inside the area's bounding rectangle, over what was there: the first draw
// copied, the others blended. One rectangle: GDI+ turns a clip of many into a region again on
// every draw, which costs more than the pixels the rectangle adds.
void ComposeArea(FaceBitmap& face, const FaceFrame& frame,
                 const std::vector<raster::PixelRect>& area) {
  Gdiplus::Graphics& graphics = *face.graphics;
  const raster::PixelRect r = raster::Bounds(area);
  graphics.SetClip(Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  // A first draw copied over the whole face (the dial) replaces every pixel: it is the clear.
  const FaceDraw& under = frame.draws.front();
  const bool covers = under.x == 0 && under.y == 0 && under.width == face.width &&
                      under.height == face.height && under.turn.IsIdentity();
  if (!covers) {
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  }
  for (std::size_t i = 0; i < frame.draws.size(); ++i) {
    const FaceDraw& draw = frame.draws[i];
    // GDI+ resamples a turned picture whole whatever the clip: one that lies wholly outside the
    // rectangle is left out, which changes no pixel. Within it every pixel is made again, the
    // parts of the area and what lies between them alike.
    if (i > 0 && !Meets(draw.placed.quad, r)) continue;
    face.Draw(draw, i == 0);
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
  ComposeArea(kept_->face, frame, area);
  kept_->drawn = std::move(placed);
  // With what an earlier frame composed and the window has not taken yet.
  const raster::PixelRect bounds = raster::Bounds(area);
  kept_->unshown = kept_->unshown ? raster::Bounds({*kept_->unshown, bounds}) : bounds;
  kept_->unshownWhole = kept_->unshownWhole || whole;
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
}

}  // namespace platform
