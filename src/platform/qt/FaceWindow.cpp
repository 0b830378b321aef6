#include "platform/qt/FaceWindow.h"

#include "platform/ClockWindow.h"
#include "platform/Surface.h"
#include "platform/qt/SurfaceQt.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {
QPointer<FaceWindow> ClockWindow;
}

FaceWindow::FaceWindow() {
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
}

namespace {

// Rows are grouped in bands this tall, each band one rectangle around its changed pixels: few
// enough rectangles to flush quickly, tight enough that a moving needle sends little.
constexpr int CHANGE_BAND_ROWS = 16;

struct FaceChange {
  QRegion region;
  // False when no pixel turned from transparent to visible or back, so the mask still holds.
  bool alphaChanged = false;
};

// Where `after` differs from `before`: the whole image when the sizes differ.
FaceChange CompareFaces(const QImage& before, const QImage& after) {
  if (before.size() != after.size() || before.format() != after.format()) {
    return {after.rect(), true};
  }
  FaceChange change;
  const int width = after.width();
  std::vector<QRect> bands;
  for (int top = 0; top < after.height(); top += CHANGE_BAND_ROWS) {
    const int bottom = std::min(after.height(), top + CHANGE_BAND_ROWS);
    int left = width;
    int right = -1;
    for (int y = top; y < bottom; ++y) {
      const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
      const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
      if (std::memcmp(a, b, static_cast<std::size_t>(width) * 4) == 0) continue;
      int first = 0;
      while (a[first] == b[first]) ++first;
      int last = width - 1;
      while (a[last] == b[last]) --last;
      for (int x = first; x <= last && !change.alphaChanged; ++x) {
        change.alphaChanged = ((a[x] >> 24) == 0) != ((b[x] >> 24) == 0);
      }
      left = std::min(left, first);
      right = std::max(right, last);
    }
    if (right >= left) bands.emplace_back(left, top, right - left + 1, bottom - top);
  }
  change.region.setRects(bands.data(), static_cast<int>(bands.size()));
  return change;
}

}  // namespace

void FaceWindow::ShowFace(QImage face) {
  // Only what changed goes to the server: a tick moves the needles and little else.
  const FaceChange change = CompareFaces(face_, face);
  face_ = std::move(face);
  if (!CompositingActive()) {
    // The needles move over the opaque dial: most ticks leave the mask as it was.
    if (!change.alphaChanged && !shape_.isEmpty()) {
      if (!change.region.isEmpty()) repaint(change.region);
      return;
    }
    QRegion shape = VisibleRegion(face_);
    // An empty mask would show the whole window; one pixel is the nearest to nothing.
    if (shape.isEmpty()) shape = QRegion(0, 0, 1, 1);
    if (shape != shape_) {
      shape_ = shape;
      setMask(shape_);
    }
  } else if (!shape_.isEmpty()) {
    shape_ = QRegion();
    clearMask();
  }
  if (!change.region.isEmpty()) repaint(change.region);
}

void FaceWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const bool faceCoversWindow = face_.rect().contains(rect());
  const QRect area = event->rect();
  for (int top = area.top(); top <= area.bottom(); top += BAND_ROWS) {
    painter.setClipRect(QRect(area.left(), top, area.width(), BAND_ROWS));
    if (!faceCoversWindow) painter.fillRect(rect(), Qt::transparent);
    painter.drawImage(0, 0, face_);
  }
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
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr) return true;  // not X11: the platform composes for us
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr) return true;  // the offscreen platform offers the interface, no X
  // One watch per application; it goes with the application it was made for.
  if (Compositor.isNull()) Compositor = new CompositorWatch(connection, QCoreApplication::instance());
  return Compositor->Active();
}

QRegion VisibleRegion(const QImage& face) {
  // One band per row, its runs left to right: the banded order setRects takes as it is, where
  // adding rectangles one by one would merge the region afresh each time.
  std::vector<QRect> runs;
  const int width = face.width();
  for (int y = 0; y < face.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(face.constScanLine(y));
    int x = 0;
    while (x < width) {
      while (x < width && (row[x] >> 24) == 0) ++x;
      const int start = x;
      while (x < width && (row[x] >> 24) != 0) ++x;
      if (x > start) runs.emplace_back(start, y, x - start, 1);
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

bool ClockWindowExists() { return !ClockWindow.isNull(); }

PixelRect ClockWindowRect() {
  if (ClockWindow.isNull()) return {};
  const QRect frame = ClockWindow->frameGeometry();
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void ResizeClockWindow(int width, int height) {
  if (ClockWindow.isNull()) return;
  // resize() keeps the window's position, as a size-only change does on Windows.
  ClockWindow->resize(width, height);
}

struct WindowFrame::Impl {
  explicit Impl(int width, int height)
      : surface(std::make_unique<Surface::Impl>(width, height)) {}
  Surface surface;
};

WindowFrame::WindowFrame(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
WindowFrame::~WindowFrame() = default;

Surface& WindowFrame::surface() { return impl_->surface; }

void WindowFrame::Present() {
  if (ClockWindow.isNull()) return;
  ClockWindow->ShowFace(impl_->surface.impl().TakeImage());
}

}  // namespace platform
