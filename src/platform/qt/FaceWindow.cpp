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

void FaceWindow::ShowFace(QSize faceSize, const std::vector<FaceDraw>& draws) {
  ++facesShown_;
  const bool shaped = !CompositingActive();
  const qreal ratio = devicePixelRatio();
  bool whole = shaped != shaped_ || ratio != ratio_;
  if (faceSize != face_.size()) {
    // The one face buffer, made again only when the size changes; painting it needs no clear.
    face_ = QImage(faceSize, QImage::Format_ARGB32_Premultiplied);
    whole = true;
  }
  if (face_.isNull()) {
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
    store_.resize(logical);
  }
  // A new dial (a skin change) is a new face throughout: nothing to look for.
  const bool newFace =
      whole || drawn_.empty() || draws.empty() || !drawn_.front().SameAs(draws.front());
  const QRegion changed =
      newFace ? QRegion(face_.rect()) : FindFaceChange(drawn_, draws, face_.size());
  drawn_ = draws;
  for (FaceDraw& draw : drawn_) {
    draw.picture = nullptr;
    draw.blocks = nullptr;
  }
  if (changed.isEmpty()) return;
  Paint(changed, draws);
  // A resampled needle that turned a little changes only a few of the pixels it covers: the
  // window system is handed those alone.
  const QImage* held = newFace ? nullptr : HeldFace();
  bool shapeChanged = true;
  const QRegion shown =
      held != nullptr ? HeldDifference(face_, *held, changed, shaped_, &shapeChanged) : changed;
  if (shown.isEmpty()) return;
  // The shape first: pixels put outside it are lost, and the X server clears what a grown shape
  // takes in. The needles move over the opaque dial: most faces leave the shape as it was.
  if (shaped_ && (shapeChanged || shape_.isEmpty())) UpdateShape(shown);
  Deliver(shown);
}

const QImage* FaceWindow::HeldFace() {
  // Read back only where the window system keeps one image for the window from face to face.
  static const bool steady = QGuiApplication::platformName() == QLatin1String("xcb") ||
                             QGuiApplication::platformName() == QLatin1String("offscreen");
  QPaintDevice* device = steady ? store_.paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  const auto* image = static_cast<const QImage*>(device);
  return image->depth() == 32 && image->width() >= face_.width() &&
                 image->height() >= face_.height()
             ? image
             : nullptr;
}

void FaceWindow::Paint(const QRegion& area, const std::vector<FaceDraw>& draws) {
  // A first draw that covers the face (the dial) is the clear; any other face starts clear.
  const bool covered =
      !draws.empty() &&
      draws.front().world.mapRect(draws.front().target).contains(QRectF(face_.rect()));
  if (!covered) {
    QPainter painter(&face_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : area) painter.fillRect(rect, Qt::transparent);
  }
  for (std::size_t i = 0; i < draws.size(); ++i) PaintFaceDraw(face_, draws[i], area, i == 0);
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

void FaceWindow::UpdateShape(const QRegion& shown) {
  shape_ = (shape_ - shown) + VisibleRegion(face_, shown);
  SetShape(static_cast<xcb_window_t>(winId()), &shape_);
}

void FaceWindow::exposeEvent(QExposeEvent*) {
  if (isExposed() && !face_.isNull()) store_.flush(QRect(QPoint(), store_.size()));
}

bool ClockWindow::Exists() const { return native_ != nullptr; }

PixelRect ClockWindow::Rect() const {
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
