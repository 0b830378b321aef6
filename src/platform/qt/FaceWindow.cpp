#include "platform/qt/FaceWindow.h"

#include "platform/ClockWindow.h"
#include "platform/Surface.h"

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
QPointer<FaceWindow> ClockWindow;

xcb_connection_t* XcbConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Where a later face can differ from an earlier one: the footprints of the draws that differ,
// the old one's and the new one's. A draw is the same when its picture, place and transform are.
QRegion ChangedArea(const std::vector<FaceDraw>& before, const std::vector<FaceDraw>& after) {
  QRegion changed;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool had = i < before.size();
    const bool has = i < after.size();
    if (had && has && before[i].SameAs(after[i])) continue;
    if (had) changed += before[i].Footprint();
    if (has) changed += after[i].Footprint();
  }
  return changed;
}

// Whole rows of the face: a needle resampled in a narrower clip can come out a shade different,
// so rows are painted from edge to edge, as in a face composed whole.
QRegion WholeRows(const QRegion& area, int width) {
  QRegion rows;
  for (const QRect& rect : area) rows += QRect(0, rect.top(), width, rect.height());
  return rows;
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
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
    const auto* in = y < face.height()
                         ? reinterpret_cast<const std::uint32_t*>(face.constScanLine(y))
                         : nullptr;
    for (int x = area.left(); x <= area.right(); ++x) {
      const std::uint32_t pixel = in != nullptr && x < face.width() ? in[x] : 0;
      out[x] = shaped ? ShapedPixel(pixel) : pixel;
    }
  }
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
  const QRegion changed = (whole ? QRegion(face_.rect()) : ChangedArea(drawn_, draws)) & face_.rect();
  drawn_ = draws;
  for (FaceDraw& draw : drawn_) draw.picture = nullptr;
  if (changed.isEmpty()) return;
  const QRegion rows = WholeRows(changed, face_.width());
  PaintRows(rows, draws);
  Deliver(changed);
  if (shaped_) UpdateShape(whole ? QRegion(face_.rect()) : rows);
}

void FaceWindow::PaintRows(const QRegion& rows, const std::vector<FaceDraw>& draws) {
  QPainter painter(&face_);
  PrepareFacePainter(painter);
  // A first draw that covers the face (the dial) is the clear; any other face starts clear.
  const bool covered =
      !draws.empty() && draws.front().world.mapRect(draws.front().target).contains(QRectF(face_.rect()));
  for (const QRect& band : rows) {
    if (!covered) {
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(band, Qt::transparent);
    }
    for (std::size_t i = 0; i < draws.size(); ++i) PaintFaceDraw(painter, draws[i], band, i == 0);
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

void FaceWindow::UpdateShape(const QRegion& rows) {
  QRegion shape = (shape_ - rows) + VisibleRegion(face_, rows);
  // The needles move over the opaque dial: most faces leave the shape as it was.
  if (shape == shape_ && !shape_.isEmpty()) return;
  shape_ = shape;
  SetShape(static_cast<xcb_window_t>(winId()), &shape_);
}

void FaceWindow::exposeEvent(QExposeEvent*) {
  if (isExposed() && !face_.isNull()) store_.flush(QRect(QPoint(), store_.size()));
}

void SetClockWindow(FaceWindow* window) { ClockWindow = window; }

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

QRegion VisibleRegion(const QImage& face, const QRegion& rows) {
  // One band per row, its runs left to right: the banded order setRects takes as it is, where
  // adding rectangles one by one would merge the region afresh each time.
  std::vector<QRect> runs;
  const int width = face.width();
  for (const QRect& band : rows & face.rect()) {
    for (int y = band.top(); y <= band.bottom(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(face.constScanLine(y));
      int x = 0;
      while (x < width) {
        while (x < width && (row[x] >> 24) < 128) ++x;
        const int start = x;
        while (x < width && (row[x] >> 24) >= 128) ++x;
        if (x > start) runs.emplace_back(start, y, x - start, 1);
      }
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

std::uint32_t ShapedPixel(std::uint32_t premultiplied) {
  const std::uint32_t alpha = premultiplied >> 24;
  if (alpha < 128) return 0;
  if (alpha == 255) return premultiplied;
  const auto straight = [&](int shift) {
    const std::uint32_t channel = (premultiplied >> shift) & 0xFF;
    return std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha) << shift;
  };
  return 0xFF000000u | straight(16) | straight(8) | straight(0);
}

bool ClockWindowExists() { return !ClockWindow.isNull(); }

WindowRect ClockWindowRect() {
  if (ClockWindow.isNull()) return {};
  const QRect frame = ClockWindow->PlacedGeometry();
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void ResizeClockWindow(int width, int height) {
  if (ClockWindow.isNull()) return;
  // resize() keeps the window's position, as a size-only change does on Windows.
  ClockWindow->ResizeToFace(QSize(width, height));
}

struct WindowFrame::Impl {
  explicit Impl(int width, int height)
      : size(width, height), surface(std::make_unique<Surface::Impl>(width, height, &draws)) {}
  QSize size;
  std::vector<FaceDraw> draws;
  Surface surface;
};

WindowFrame::WindowFrame(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
WindowFrame::~WindowFrame() = default;

Surface& WindowFrame::surface() { return impl_->surface; }

void WindowFrame::Present() {
  if (ClockWindow.isNull()) return;
  ClockWindow->ShowFace(impl_->size, impl_->draws);
}

}  // namespace platform
