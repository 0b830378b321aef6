#include "platform/qt/FaceWindow.h"

#include "platform/qt/CompositorWatch.h"
#include "platform/qt/FacePaint.h"
#include "platform/qt/WindowScale.h"
#include "platform/qt/WindowShape.h"

#include <QExposeEvent>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

// A first draw that covers the face (the dial) is the clear; any other face starts clear.
bool FirstDrawCovers(const FaceFrame& frame, const QRect& face) {
  if (frame.draws.empty()) return false;
  const raster::FacePoint* corners = frame.draws.front().placed.quad.corners;
  double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, corners[i].x);
    right = std::max(right, corners[i].x);
    top = std::min(top, corners[i].y);
    bottom = std::max(bottom, corners[i].y);
  }
  return left <= face.left() && top <= face.top() && right >= face.right() + 1 &&
         bottom >= face.bottom() + 1;
}

void Clear(QImage& image, const QRegion& area) {
  for (const QRect& r : (area & image.rect())) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      std::fill(row + r.left(), row + r.right() + 1, 0u);
    }
  }
}

// Composes `area` of the face (face pixels within the image) straight into the image.
void Compose(QImage& image, const QRegion& area, const FaceFrame& frame, const QRect& face) {
  if (!FirstDrawCovers(frame, face)) Clear(image, area);
  for (std::size_t i = 0; i < frame.draws.size(); ++i) {
    PaintFaceDraw(image, frame.draws[i], area, i == 0);
  }
}

// A composed area of an image as a window cut to its shape shows it.
void ToShaped(QImage& image, const QRegion& area) {
  for (const QRect& r : (area & image.rect())) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      for (int x = r.left(); x <= r.right(); ++x) row[x] = ShapedPixel(row[x]);
    }
  }
}

// The pieces of a patch as a window cut to its shape shows them.
void ToShaped(FacePatch& patch, const std::vector<HeldPiece>& pieces) {
  for (const HeldPiece& piece : pieces) {
    const raster::PixelRows rows = patch.Rows(piece.index);
    const QRect& r = piece.rect;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      std::uint32_t* row = rows.pixels + static_cast<std::ptrdiff_t>(y - rows.top) * rows.stride +
                           (r.left() - rows.left);
      std::transform(row, row + r.width(), row, ShapedPixel);
    }
  }
}

bool SamePlaces(const std::vector<raster::PlacedDraw>& a, const std::vector<FaceDraw>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const raster::PlacedDraw& x, const FaceDraw& y) { return x.SameAs(y.placed); });
}

}  // namespace

FaceWindow::FaceWindow(DeliveryPick pick) : pick_(pick) {
  setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  setSurfaceType(QSurface::RasterSurface);
  QSurfaceFormat format = requestedFormat();
  format.setAlphaBufferSize(8);
  setFormat(format);
}

raster::PixelRect FaceWindow::Rect() const {
  const QRect frame = PlacedGeometry();
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void FaceWindow::Resize(int width, int height) {
  asked_ = LogicalSize(QSize(width, height), devicePixelRatio());
  resize(asked_);
}

bool FaceWindow::AsLeft(QSize faceSize) const {
  // Qt may make the X window anew: what was sent went with the old one.
  return delivery_ != nullptr && delivery_->Serves() && shaped_ == !CompositingActive() &&
         ratio_ == devicePixelRatio() && faceSize == size_;
}

bool FaceWindow::Continues(const FaceFrame& frame) {
  return AsLeft(QSize(frame.width, frame.height)) && !drawn_.empty() && !frame.draws.empty() &&
         drawn_.front().SameAs(frame.draws.front().placed) && delivery_->Held() != nullptr;
}

void FaceWindow::Show(const FaceFrame& frame) {
  // The face composed ahead differs from the held image as this frame finds it: shown now or
  // never.
  const AheadFace ahead = std::exchange(ahead_, AheadFace());
  if (frame.width <= 0 || frame.height <= 0) {
    delivery_.reset();
    size_ = QSize();
    drawn_.clear();
    return;
  }
  // A new dial (a skin change) is a new face throughout: nothing to look for. So is a face whose
  // only copy, the held image, is gone.
  if (!Continues(frame)) return ShowNewFace(frame);
  if (ahead.ready && SamePlaces(ahead.placed, frame.draws)) {
    drawn_ = ahead.placed;
    return ShowAhead(ahead);
  }
  std::vector<raster::PlacedDraw> placed = frame.Placed();
  const QRegion changed = FindFaceChange(drawn_, placed, size_) & QRect(QPoint(), size_);
  drawn_ = std::move(placed);
  if (!changed.isEmpty()) ShowChange(changed, frame);
}

void FaceWindow::ShowNewFace(const FaceFrame& frame) {
  const bool shaped = !CompositingActive();
  const qreal ratio = devicePixelRatio();
  // The way is picked again only for a window made anew or at another scale.
  if (delivery_ == nullptr || !delivery_->Serves() || ratio != ratio_) delivery_ = pick_(*this);
  if (shaped_ && !shaped) SetShape(static_cast<xcb_window_t>(winId()), nullptr);
  shaped_ = shaped;
  shape_ = QRegion();
  ratio_ = ratio;
  size_ = QSize(frame.width, frame.height);
  const QSize logical = LogicalSize(size_, ratio);
  if (asked_ != logical) Resize(size_.width(), size_.height());
  // What the last face's ticks held is not needed for this one's.
  patch_.Release();
  QImage* target = delivery_->BeginFace(size_, logical, shaped_);
  if (target == nullptr) {
    // No image of the window's size to be had that way: a face kept of the window's own.
    delivery_ = KeptFaceFor(*this);
    target = delivery_->BeginFace(size_, logical, shaped_);
  }
  if (target == nullptr) {
    drawn_.clear();
    return;
  }
  const QRect face(QPoint(), size_);
  Clear(*target, QRegion(target->rect()) - face);
  Compose(*target, face, frame, face);
  if (ShapesHeldPixels()) ToShaped(*target, face);
  delivery_->EndWrite();
  drawn_ = frame.Placed();
  // The shape before the pixels reach the server: those put outside it are lost, and the X server
  // clears what a grown shape takes in.
  if (shaped_) UpdateShape(*target, face);
  delivery_->Send(QRegion(target->rect()));
}

void FaceWindow::Prepare(const FaceFrame& frame) {
  ahead_ = AheadFace();
  // Only a change to the face shown is composed ahead: the held image is what the pieces are
  // found against, and it stays as it is until a face is shown.
  if (!Continues(frame)) return;
  const QImage& held = *delivery_->Held();
  const QRegion changed = FindFaceChange(drawn_, frame.Placed(), size_) & QRect(QPoint(), size_);
  std::vector<QRect> rects(changed.begin(), changed.end());
  std::int64_t pixels = 0;
  for (const QRect& r : rects) pixels += std::int64_t{r.width()} * r.height();
  if (pixels > aheadPixels_) return;
  ComposePatch(rects, frame);
  ahead_.pieces = HeldDifference(patch_, held, ShapesHeldPixels(), &ahead_.shapeChanged);
  // Made ready to copy, so that showing them is a copy alone.
  if (ShapesHeldPixels()) ToShaped(patch_, ahead_.pieces);
  ahead_.placed = frame.Placed();
  ahead_.ready = true;
}

void FaceWindow::ShowAhead(const AheadFace& ahead) {
  ChangeShown shown;
  if (WritePieces(ahead.pieces, ahead.shapeChanged, false, &shown)) Send(shown);
}

void FaceWindow::ShowChange(const QRegion& changed, const FaceFrame& frame) {
  std::vector<QRect> part;
  int pixels = 0;
  ChangeShown shown;
  for (const QRect& rect : changed) {
    const int rows = std::max(1, partPixels_ / rect.width());
    for (int top = rect.top(); top <= rect.bottom(); top += rows) {
      const QRect band(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
      if (!part.empty() && pixels + band.width() * band.height() > partPixels_) {
        if (!ShowPart(part, frame, &shown)) return;
        part.clear();
        pixels = 0;
      }
      part.push_back(band);
      pixels += band.width() * band.height();
    }
  }
  if (!part.empty() && !ShowPart(part, frame, &shown)) return;
  Send(shown);
}

bool FaceWindow::ShowPart(const std::vector<QRect>& part, const FaceFrame& frame,
                          ChangeShown* all) {
  ComposePatch(part, frame);
  // A resampled needle that turned a little changes only a few of the pixels it covers: the
  // window system is handed those alone.
  bool shapeChanged = false;
  const std::vector<HeldPiece> pieces =
      HeldDifference(patch_, *delivery_->Held(), ShapesHeldPixels(), &shapeChanged);
  return WritePieces(pieces, shapeChanged, ShapesHeldPixels(), all);
}

void FaceWindow::ComposePatch(const std::vector<QRect>& rects, const FaceFrame& frame) {
  patch_.Cover(rects);
  if (!FirstDrawCovers(frame, QRect(QPoint(), size_))) patch_.Clear();
  for (std::size_t i = 0; i < frame.draws.size(); ++i) patch_.Paint(frame.draws[i], i == 0);
}

bool FaceWindow::WritePieces(const std::vector<HeldPiece>& pieces, bool shapeChanged, bool shape,
                             ChangeShown* all) {
  if (pieces.empty()) return true;
  std::vector<QRect> rects;
  for (const HeldPiece& piece : pieces) rects.push_back(piece.rect);
  const QRegion written = RegionOf(std::move(rects));
  delivery_->BeginWrite(written);
  QImage* target = delivery_->Held();
  if (target == nullptr) {
    // The window system's image went with the write: the next face is painted whole.
    delivery_->EndWrite();
    drawn_.clear();
    return false;
  }
  for (const HeldPiece& piece : pieces) {
    const QRect& r = piece.rect;
    const int offset = r.left() - patch_.rects()[piece.index].left();
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const std::uint32_t* in = patch_.Row(piece.index, y) + offset;
      auto* out = reinterpret_cast<std::uint32_t*>(target->scanLine(y)) + r.left();
      if (shape) {
        std::transform(in, in + r.width(), out, ShapedPixel);
      } else {
        std::copy(in, in + r.width(), out);
      }
    }
  }
  delivery_->EndWrite();
  all->written += written;
  all->shapeChanged = all->shapeChanged || shapeChanged;
  return true;
}

void FaceWindow::Send(const ChangeShown& shown) {
  if (shown.written.isEmpty()) return;
  // A face of the window's own holds its own pixels, which say nothing of the shape's change.
  if (shaped_ && (shown.shapeChanged || !delivery_->HoldsShownPixels() || shape_.isEmpty())) {
    UpdateShape(*delivery_->Held(), shown.written);
  }
  delivery_->Send(shown.written);
}

void FaceWindow::UpdateShape(const QImage& shows, const QRegion& shown) {
  shape_ = (shape_ - shown) + VisibleRegion(shows, shown);
  SetShape(static_cast<xcb_window_t>(winId()), &shape_);
}

void FaceWindow::exposeEvent(QExposeEvent*) {
  if (isExposed() && delivery_ != nullptr) delivery_->SendAll();
}

}  // namespace platform
