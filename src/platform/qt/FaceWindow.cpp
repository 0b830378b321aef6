#include "platform/qt/FaceWindow.h"

#include "platform/ClockWindow.h"
#include "platform/Surface.h"
#include "platform/qt/FaceChange.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

xcb_connection_t* XcbConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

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

// The parts of `area` where the face as the window shows it differs from the window system's
// image of it: in each rectangle of `area`, one rectangle around its differing pixels.
// *shapeChanged tells whether a pixel came into the shape or left it (a hidden pixel is held as 0,
// a shown one never is).
QRegion Differing(const QImage& face, const QImage& held, const QRegion& area, bool shaped,
                  bool* shapeChanged) {
  *shapeChanged = false;
  std::vector<QRect> rects;
  for (const QRect& rect : area & face.rect()) {
    int left = rect.right() + 1;
    int right = rect.left() - 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(face.constScanLine(y));
      const auto* out = reinterpret_cast<const std::uint32_t*>(held.constScanLine(y));
      const auto same = [&](int x) { return (shaped ? ShapedPixel(in[x]) : in[x]) == out[x]; };
      if (!shaped && std::equal(in + rect.left(), in + rect.right() + 1, out + rect.left())) continue;
      int first = rect.left();
      while (first <= rect.right() && same(first)) ++first;
      if (first > rect.right()) continue;
      int last = rect.right();
      while (same(last)) --last;
      for (int x = first; shaped && !*shapeChanged && x <= last; ++x) {
        *shapeChanged = (ShapedPixel(in[x]) == 0) != (out[x] == 0);
      }
      left = std::min(left, first);
      right = std::max(right, last);
    }
    if (right >= left) rects.emplace_back(left, rect.top(), right - left + 1, rect.height());
  }
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

// The window's shape in device pixels; null removes it. Set on the X window itself, since a
// mask given to Qt is in scaled pixels and could not follow the face pixel for pixel.
void SetShape(xcb_window_t window, const QRegion* shape) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr) return;
  if (shape == nullptr) {
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    return;
  }
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(static_cast<std::size_t>(shape->rectCount()));
  for (const QRect& r : *shape) {
    rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                     static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  }
  // An empty shape would show the whole window; one pixel is the nearest to nothing.
  if (rects.empty()) rects.push_back({0, 0, 1, 1});
  xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                       XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0,
                       static_cast<uint32_t>(rects.size()), rects.data());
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
  const bool newFace = whole || drawn_.empty() || draws.empty() || !drawn_.front().SameAs(draws.front());
  FaceChange change;
  if (newFace) {
    change.changed = change.painted = QRegion(face_.rect());
  } else {
    change = FindFaceChange(drawn_, draws, face_.size());
  }
  drawn_ = draws;
  for (FaceDraw& draw : drawn_) draw.picture = nullptr;
  if (change.changed.isEmpty()) return;
  Paint(change.painted, draws);
  // A resampled needle that turned a little changes only a few of the pixels it covers: the
  // window system is handed those alone.
  const QImage* held = newFace ? nullptr : HeldFace();
  bool shapeChanged = true;
  const QRegion shown = held != nullptr
                            ? Differing(face_, *held, change.changed, shaped_, &shapeChanged)
                            : change.changed;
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
  QPainter painter(&face_);
  PrepareFacePainter(painter);
  // A first draw that covers the face (the dial) is the clear; any other face starts clear.
  const bool covered =
      !draws.empty() && draws.front().world.mapRect(draws.front().target).contains(QRectF(face_.rect()));
  // One rectangle at a time: a plain rectangle clip keeps Qt on its fast paths.
  for (const QRect& rect : area) {
    if (!covered) {
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(rect, Qt::transparent);
    }
    for (std::size_t i = 0; i < draws.size(); ++i) PaintFaceDraw(painter, draws[i], rect, i == 0);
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

void FaceWindow::UpdateShape(const QRegion& shown) {
  shape_ = (shape_ - shown) + VisibleRegion(face_, shown);
  SetShape(static_cast<xcb_window_t>(winId()), &shape_);
}

void FaceWindow::exposeEvent(QExposeEvent*) {
  if (isExposed() && !face_.isNull()) store_.flush(QRect(QPoint(), store_.size()));
}

namespace {

// Whether a compositing manager owns _NET_WM_CM_S0, asked of the server once and then kept up to
// date from XFixes selection events, so a tick makes no round trip to the server.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  CompositorWatch(xcb_connection_t* connection, QCoreApplication* application)
      : QObject(application) {
    const std::string name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr);
    if (atom != nullptr) selection_ = atom->atom;
    std::free(atom);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (selection_ != XCB_NONE && xfixes != nullptr && xfixes->present) {
      std::free(xcb_xfixes_query_version_reply(
          connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
      notifyEvent_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
      xcb_xfixes_select_selection_input(
          connection, root, selection_,
          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
      application->installNativeEventFilter(this);
    }
    // Asked after subscribing, so no change can fall between the answer and the first event.
    if (selection_ != XCB_NONE) {
      xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
          connection, xcb_get_selection_owner(connection, selection_), nullptr);
      active_ = owner != nullptr && owner->owner != XCB_NONE;
      std::free(owner);
    }
  }

  ~CompositorWatch() override {
    // Deleted as the application's child, when instance() is already gone with its filters.
    QCoreApplication* application = QCoreApplication::instance();
    if (notifyEvent_ >= 0 && application != nullptr) application->removeNativeEventFilter(this);
  }

  bool Active() const { return active_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != notifyEvent_) return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == selection_) {
      active_ = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                notify->owner != XCB_NONE;
    }
    return false;  // Qt follows the same selection for itself
  }

 private:
  xcb_atom_t selection_ = XCB_NONE;
  int notifyEvent_ = -1;
  bool active_ = false;
};

QPointer<CompositorWatch> Compositor;

}  // namespace

bool CompositingActive() {
  // Not X11, or the offscreen platform, which offers the interface with no X: composed for us.
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr) return true;
  // One watch per application; it goes with the application it was made for.
  if (Compositor.isNull()) Compositor = new CompositorWatch(connection, QCoreApplication::instance());
  return Compositor->Active();
}

QRegion VisibleRegion(const QImage& face, const QRegion& area) {
  // One band per row, its runs left to right: the banded order setRects takes as it is, where
  // adding rectangles one by one would merge the region afresh each time.
  std::vector<QRect> runs;
  for (const QRect& rect : area & face.rect()) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(face.constScanLine(y));
      int x = rect.left();
      while (x <= rect.right()) {
        while (x <= rect.right() && (row[x] >> 24) < 128) ++x;
        const int start = x;
        while (x <= rect.right() && (row[x] >> 24) >= 128) ++x;
        if (x > start) runs.emplace_back(start, y, x - start, 1);
      }
    }
  }
  std::sort(runs.begin(), runs.end(), [](const QRect& a, const QRect& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  // Runs of neighbouring rectangles that touch become one.
  std::vector<QRect> merged;
  for (const QRect& run : runs) {
    if (!merged.empty() && merged.back().top() == run.top() && merged.back().right() + 1 == run.left()) {
      merged.back().setRight(run.right());
    } else {
      merged.push_back(run);
    }
  }
  QRegion region;
  region.setRects(merged.data(), static_cast<int>(merged.size()));
  return region;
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
