#include "platform/qt/FaceWindow.h"

#include "platform/ClockWindow.h"
#include "platform/Surface.h"
#include "platform/qt/CompositorWatch.h"
#include "platform/qt/FaceChange.h"
#include "platform/qt/WindowShape.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Device pixels to the window's own (logical) ones and back, rounding outwards, so that the
// logical region covers every changed pixel and the device one every pixel it stands for.
QRegion ToLogical(const QRegion& device, qreal ratio) {
  if (ratio == 1.0) return device;
  QRegion logical;
  for (const QRect& r : device) {
    const int left = static_cast<int>(std::floor(r.left() / ratio));
    const int top = static_cast<int>(std::floor(r.top() / ratio));
    const int right = static_cast<int>(std::ceil((r.right() + 1) / ratio));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / ratio));
    logical += QRect(left, top, right - left, bottom - top);
  }
  return logical;
}

QRegion ToDevice(const QRegion& logical, qreal ratio) {
  if (ratio == 1.0) return logical;
  QRegion device;
  for (const QRect& r : logical) {
    // One pixel more all round: the window system's own rounding may reach it.
    device += QRectF(r.left() * ratio, r.top() * ratio, r.width() * ratio, r.height() * ratio)
                  .toAlignedRect()
                  .adjusted(-1, -1, 1, 1);
  }
  return device;
}

// The pixels of `area` into the window system's image: as they are for a compositor, or as a
// window cut to its shape shows them. Past the face's edge, transparent.
void CopyFace(const QImage& face, const QRect& area, QImage& target, bool shaped) {
  const QRect inside = area & face.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
    if (inside.isEmpty() || y < inside.top() || y > inside.bottom()) {
      std::fill(out + area.left(), out + area.right() + 1, 0u);
      continue;
    }
    std::fill(out + area.left(), out + inside.left(), 0u);
    std::fill(out + inside.right() + 1, out + area.right() + 1, 0u);
    const auto* in = reinterpret_cast<const std::uint32_t*>(face.constScanLine(y));
    if (!shaped) {
      std::copy(in + inside.left(), in + inside.right() + 1, out + inside.left());
      continue;
    }
    for (int x = inside.left(); x <= inside.right(); ++x) out[x] = ShapedPixel(in[x]);
  }
}

}  // namespace

FaceWindow::FaceWindow() : store_(this) {
  setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  setSurfaceType(QSurface::RasterSurface);
  QSurfaceFormat format = requestedFormat();
  format.setAlphaBufferSize(8);
  setFormat(format);
}

QSize FaceWindow::LogicalSize(QSize faceSize) const {
  const qreal ratio = devicePixelRatio();
  return {static_cast<int>(std::ceil(std::max(0, faceSize.width()) / ratio)),
          static_cast<int>(std::ceil(std::max(0, faceSize.height()) / ratio))};
}

void FaceWindow::ResizeToFace(QSize faceSize) {
  asked_ = LogicalSize(faceSize);
  resize(asked_);
}

namespace {

// A first draw that covers the face (the dial) is the clear; any other face starts clear.
bool FirstDrawCovers(const std::vector<FaceDraw>& draws, const QRect& face) {
  return !draws.empty() && draws.front().world.mapRect(draws.front().target).contains(QRectF(face));
}

void Clear(QImage& image, const QRegion& area) {
  for (const QRect& r : area& image.rect()) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      std::fill(row + r.left(), row + r.right() + 1, 0u);
    }
  }
}

// Composes `area` of the face (face pixels within the image) straight into the image.
void Compose(QImage& image, const QRegion& area, const std::vector<FaceDraw>& draws,
             const QRect& face) {
  if (!FirstDrawCovers(draws, face)) Clear(image, area);
  for (std::size_t i = 0; i < draws.size(); ++i) PaintFaceDraw(image, draws[i], area, i == 0);
}

// A composed area of an image as a window cut to its shape shows it.
void ToShaped(QImage& image, const QRegion& area) {
  for (const QRect& r : area& image.rect()) {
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

// The draws as kept from one face to the next: their pictures may go before the next face comes.
std::vector<FaceDraw> WithoutPictures(const std::vector<FaceDraw>& draws) {
  std::vector<FaceDraw> kept = draws;
  for (FaceDraw& draw : kept) {
    draw.picture = nullptr;
    draw.blocks = nullptr;
  }
  return kept;
}

}  // namespace

bool FaceWindow::AheadFace::Makes(const std::vector<FaceDraw>& others) const {
  return std::equal(draws.begin(), draws.end(), others.begin(), others.end(),
                    [](const FaceDraw& a, const FaceDraw& b) { return a.SameAs(b); });
}

bool FaceWindow::AsLeft(QSize faceSize) const {
  // Qt may make the X window anew: what was sent went with the old one.
  return shaped_ == !CompositingActive() && ratio_ == devicePixelRatio() && faceSize == size_ &&
         (!put_.attached() || put_.window() == static_cast<xcb_window_t>(winId()));
}

void FaceWindow::ShowFace(QSize faceSize, const std::vector<FaceDraw>& draws) {
  if (composeOnly_) {
    ComposeAhead(faceSize, draws);
    return;
  }
  ++facesShown_;
  // The face composed ahead differs from the window system's image as this face finds it: shown
  // now or never.
  const AheadFace ahead = std::exchange(ahead_, AheadFace());
  const bool shaped = !CompositingActive();
  const qreal ratio = devicePixelRatio();
  const bool whole = !AsLeft(faceSize);
  if (put_.attached() && put_.window() != static_cast<xcb_window_t>(winId())) {
    put_.Detach();
    putTried_ = false;
  }
  size_ = faceSize;
  if (size_.isEmpty()) {
    face_ = QImage();
    image_ = QImage();
    inStore_ = false;
    drawn_.clear();
    return;
  }
  if (whole) {
    if (shaped_ && !shaped) SetShape(static_cast<xcb_window_t>(winId()), nullptr);
    shaped_ = shaped;
    shape_ = QRegion();
    ratio_ = ratio;
    const QSize logical = LogicalSize(faceSize);
    if (asked_ != logical) ResizeToFace(faceSize);
    if (!putTried_ && QGuiApplication::platformName() == QLatin1String("xcb")) {
      putTried_ = true;
      put_.Attach(static_cast<xcb_window_t>(winId()));
    }
    // A backing store of the window's size holds an image and, on X, a server pixmap as large.
    if (!put_.attached()) store_.resize(logical);
  }
  // A new dial (a skin change) is a new face throughout: nothing to look for. So is a face whose
  // only copy, the window system's image, is gone.
  const bool newFace = whole || drawn_.empty() || draws.empty() ||
                       !drawn_.front().SameAs(draws.front()) || (inStore_ && HeldFace() == nullptr);
  if (!newFace && ahead.ready && ahead.Makes(draws)) {
    drawn_ = ahead.draws;
    ShowAhead(ahead, draws);
    return;
  }
  const QRegion changed = newFace ? QRegion(QRect(QPoint(), size_))
                                  : FindFaceChange(drawn_, draws, size_) & QRect(QPoint(), size_);
  drawn_ = WithoutPictures(draws);
  if (changed.isEmpty()) return;
  if (newFace) {
    ShowNewFace(draws);
  } else if (inStore_) {
    ShowChange(changed, draws);
  } else {
    ShowKeptChange(changed, draws);
  }
}

QImage* FaceWindow::HeldFace() {
  if (put_.attached()) {
    return image_.width() >= size_.width() && image_.height() >= size_.height() ? &image_ : nullptr;
  }
  // Only where the window system keeps one image for the window from face to face, and one whose
  // pixels are the face's (at a scale factor a paint clears whole logical pixels around them).
  static const bool steady = QGuiApplication::platformName() == QLatin1String("xcb") ||
                             QGuiApplication::platformName() == QLatin1String("offscreen");
  QPaintDevice* device = steady && ratio_ == 1.0 ? store_.paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  return image->depth() == 32 && image->width() >= size_.width() &&
                 image->height() >= size_.height()
             ? image
             : nullptr;
}

void FaceWindow::ShowNewFace(const std::vector<FaceDraw>& draws) {
  const QRect face(QPoint(), size_);
  const QRegion logical(QRect(QPoint(), store_.size()));
  QImage* target = nullptr;
  if (put_.attached()) {
    // As large as the X window, which may be a pixel wider than the face at a scale factor.
    const QSize logicalSize = LogicalSize(size_);
    const QSize device(
        std::max(size_.width(), static_cast<int>(std::ceil(logicalSize.width() * ratio_))),
        std::max(size_.height(), static_cast<int>(std::ceil(logicalSize.height() * ratio_))));
    if (image_.size() != device) {
      // The old image goes first: two faces' worth is never held at once.
      image_ = QImage();
      image_ = put_.MakeImage(device);
    }
    target = HeldFace();
  } else {
    store_.beginPaint(logical);
    target = HeldFace();
  }
  if (target == nullptr) {
    if (put_.attached()) {
      // No image of the window's size to be had: the backing store's way, with a face kept.
      store_.resize(LogicalSize(size_));
    } else {
      store_.endPaint();
    }
    image_ = QImage();
    inStore_ = false;
    // The one face buffer, made again only when the size changes.
    if (face_.size() != size_) face_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
    if (face_.isNull()) {
      drawn_.clear();
      return;
    }
    Compose(face_, face, draws, face);
    if (shaped_) UpdateShape(face_, face);
    Deliver(face);
    return;
  }
  inStore_ = true;
  face_ = QImage();
  // What the last face's ticks held is not needed for this one's.
  patch_.Release();
  Clear(*target, QRegion(target->rect()) - face);
  Compose(*target, face, draws, face);
  KeepCopy(*target, face);
  if (shaped_) ToShaped(*target, face);
  if (!put_.attached()) store_.endPaint();
  // The shape before the pixels reach the server: those put outside it are lost, and the X server
  // clears what a grown shape takes in.
  if (shaped_) UpdateShape(*target, face);
  if (!isExposed()) return;
  if (put_.attached()) {
    put_.Put(image_, image_.rect());
  } else {
    store_.flush(logical);
  }
}

void FaceWindow::ComposeAhead(QSize faceSize, const std::vector<FaceDraw>& draws) {
  ahead_ = AheadFace();
  // Only a change to the face shown, in the one image that stands for the window, is composed
  // ahead: that image is what the pieces are found against, and it stays as it is until a face
  // is shown.
  QImage* held = inStore_ && AsLeft(faceSize) && !drawn_.empty() && !draws.empty() &&
                         drawn_.front().SameAs(draws.front())
                     ? HeldFace()
                     : nullptr;
  if (held == nullptr) return;
  const QRegion changed = FindFaceChange(drawn_, draws, size_) & QRect(QPoint(), size_);
  std::vector<QRect> rects(changed.begin(), changed.end());
  std::int64_t pixels = 0;
  for (const QRect& r : rects) pixels += std::int64_t{r.width()} * r.height();
  if (pixels > aheadPixels_) return;
  ComposePatch(rects, draws);
  ahead_.pieces = HeldDifference(patch_, *held, shaped_, &ahead_.shapeChanged);
  // Made ready to copy, so that showing them is a copy alone.
  if (shaped_) ToShaped(patch_, ahead_.pieces);
  ahead_.draws = WithoutPictures(draws);
  ahead_.ready = true;
}

void FaceWindow::ShowAhead(const AheadFace& ahead, const std::vector<FaceDraw>& draws) {
  ++shownAhead_;
  // The patch holds shaped pixels now: the copy is painted from the draws.
  if (keepCopy_ && copy_.size() == size_) {
    QRegion area;
    area.setRects(patch_.rects().data(), static_cast<int>(patch_.rects().size()));
    Compose(copy_, area, draws, QRect(QPoint(), size_));
  }
  ChangeShown shown;
  if (WritePieces(ahead.pieces, ahead.shapeChanged, false, &shown)) Send(shown);
}

ComposeOnly::ComposeOnly(const ClockWindow& window) : window_(FaceWindowOf(window)) {
  if (window_ != nullptr) window_->composeOnly_ = true;
}

ComposeOnly::~ComposeOnly() {
  if (window_ != nullptr) window_->composeOnly_ = false;
}

void FaceWindow::ShowChange(const QRegion& changed, const std::vector<FaceDraw>& draws) {
  std::vector<QRect> part;
  int pixels = 0;
  ChangeShown shown;
  for (const QRect& rect : changed) {
    const int rows = std::max(1, partPixels_ / rect.width());
    for (int top = rect.top(); top <= rect.bottom(); top += rows) {
      const QRect band(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
      if (!part.empty() && pixels + band.width() * band.height() > partPixels_) {
        if (!ShowPart(part, draws, &shown)) return;
        part.clear();
        pixels = 0;
      }
      part.push_back(band);
      pixels += band.width() * band.height();
    }
  }
  if (!part.empty() && !ShowPart(part, draws, &shown)) return;
  Send(shown);
}

void FaceWindow::Send(const ChangeShown& shown) {
  if (shown.written.isEmpty()) return;
  QImage& target = *HeldFace();
  if (shaped_ && (shown.shapeChanged || shape_.isEmpty())) UpdateShape(target, shown.written);
  if (!isExposed()) return;
  if (put_.attached()) {
    put_.Put(image_, shown.written);
  } else {
    store_.flush(shown.written);
  }
}

void FaceWindow::ComposePatch(const std::vector<QRect>& rects, const std::vector<FaceDraw>& draws) {
  patch_.Cover(rects);
  if (!FirstDrawCovers(draws, QRect(QPoint(), size_))) patch_.Clear();
  for (std::size_t i = 0; i < draws.size(); ++i) patch_.Paint(draws[i], i == 0);
}

void FaceWindow::CopyPatch() {
  if (!keepCopy_ || copy_.size() != size_) return;
  for (std::size_t i = 0; i < patch_.rects().size(); ++i) {
    const QRect& r = patch_.rects()[i];
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const std::uint32_t* in = patch_.Row(i, y);
      std::copy(in, in + r.width(), reinterpret_cast<std::uint32_t*>(copy_.scanLine(y)) + r.left());
    }
  }
}

bool FaceWindow::ShowPart(const std::vector<QRect>& part, const std::vector<FaceDraw>& draws,
                          ChangeShown* all) {
  ComposePatch(part, draws);
  CopyPatch();
  // A resampled needle that turned a little changes only a few of the pixels it covers: the
  // window system is handed those alone.
  bool shapeChanged = false;
  const std::vector<HeldPiece> pieces = HeldDifference(patch_, *HeldFace(), shaped_, &shapeChanged);
  return WritePieces(pieces, shapeChanged, shaped_, all);
}

bool FaceWindow::WritePieces(const std::vector<HeldPiece>& pieces, bool shapeChanged, bool shape,
                             ChangeShown* all) {
  if (pieces.empty()) return true;
  std::vector<QRect> rects;
  for (const HeldPiece& piece : pieces) rects.push_back(piece.rect);
  const QRegion shown = RegionOf(std::move(rects));
  // Sent straight to the window, the image is the face's own pixels: no paint to begin.
  const bool put = put_.attached();
  if (!put) store_.beginPaint(shown);
  QImage* target = HeldFace();
  if (target == nullptr) {
    // The window system's image went with the paint: the next face is painted whole.
    if (!put) store_.endPaint();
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
  if (!put) store_.endPaint();
  all->written += shown;
  all->shapeChanged = all->shapeChanged || shapeChanged;
  return true;
}

void FaceWindow::ShowKeptChange(const QRegion& changed, const std::vector<FaceDraw>& draws) {
  Compose(face_, changed, draws, QRect(QPoint(), size_));
  if (shaped_) UpdateShape(face_, changed);
  Deliver(changed);
}

void FaceWindow::KeepCopy(const QImage& from, const QRegion& area) {
  if (!keepCopy_) return;
  if (copy_.size() != size_) copy_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
  for (const QRect& r : area& copy_.rect()) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(from.constScanLine(y));
      std::copy(in + r.left(), in + r.right() + 1,
                reinterpret_cast<std::uint32_t*>(copy_.scanLine(y)) + r.left());
    }
  }
}

void FaceWindow::Deliver(const QRegion& changed) {
  const QRegion logical = ToLogical(changed, ratio_);
  store_.beginPaint(logical);
  QPaintDevice* device = store_.paintDevice();
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* target = static_cast<QImage*>(device);
    if (target->depth() == 32) {
      for (const QRect& area : ToDevice(logical, ratio_) & QRect(QPoint(), target->size())) {
        CopyFace(face_, area, *target, shaped_);
      }
    } else {
      QPainter painter(target);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      for (const QRect& area : ToDevice(logical, ratio_)) {
        painter.drawImage(QRectF(QPointF(area.topLeft()) / ratio_, QSizeF(area.size()) / ratio_),
                          face_, area);
      }
    }
  }
  store_.endPaint();
  if (isExposed()) store_.flush(logical);
}

void FaceWindow::UpdateShape(const QImage& shows, const QRegion& shown) {
  shape_ = (shape_ - shown) + VisibleRegion(shows, shown);
  SetShape(static_cast<xcb_window_t>(winId()), &shape_);
}

void FaceWindow::exposeEvent(QExposeEvent*) {
  if (!isExposed()) return;
  if (inStore_ && put_.attached()) {
    put_.Put(image_, image_.rect());
  } else if (inStore_ || !face_.isNull()) {
    store_.flush(QRect(QPoint(), store_.size()));
  }
}

bool ClockWindow::Exists() const { return native_ != nullptr; }

raster::PixelRect ClockWindow::Rect() const {
  if (native_ == nullptr) return {};
  const QRect frame = FaceWindowOf(*this)->PlacedGeometry();
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void ClockWindow::Resize(int width, int height) const {
  if (native_ == nullptr) return;
  // resize() keeps the window's position, as a size-only change does on Windows.
  FaceWindowOf(*this)->ResizeToFace(QSize(width, height));
}

struct WindowFrame::Impl {
  Impl(FaceWindow* target, int width, int height)
      : window(target),
        size(width, height),
        surface(std::make_unique<Surface::Impl>(width, height, &draws)) {}
  FaceWindow* window;
  QSize size;
  std::vector<FaceDraw> draws;
  Surface surface;
};

WindowFrame::WindowFrame(const ClockWindow& window, int width, int height)
    : impl_(std::make_unique<Impl>(FaceWindowOf(window), width, height)) {}
WindowFrame::~WindowFrame() = default;

Surface& WindowFrame::surface() { return impl_->surface; }

void WindowFrame::Present() {
  if (impl_->window == nullptr) return;
  impl_->window->ShowFace(impl_->size, impl_->draws);
}

}  // namespace platform
