#include "platform/qt/FaceWindow.h"

#include "platform/ClockWindow.h"
#include "platform/Surface.h"
#include "platform/qt/SurfaceQt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {
QPointer<FaceWindow> ClockWindow;
}

FaceWindow::FaceWindow() {
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
}

void FaceWindow::ShowFace(QImage face) {
  face_ = std::move(face);
  if (!CompositingActive()) {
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
  repaint();
}

void FaceWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.drawImage(0, 0, face_);
}

void SetClockWindow(FaceWindow* window) { ClockWindow = window; }

bool CompositingActive() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr) return true;  // not X11: the platform composes for us
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr) return true;  // the offscreen platform offers the interface, no X
  const std::string name = "_NET_WM_CM_S0";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, name.size(), name.c_str()), nullptr);
  if (atom == nullptr) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_NONE) return false;
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, selection), nullptr);
  const bool running = owner != nullptr && owner->owner != XCB_NONE;
  std::free(owner);
  return running;
}

QRegion VisibleRegion(const QImage& face) {
  QRegion region;
  for (int y = 0; y < face.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(face.constScanLine(y));
    int x = 0;
    while (x < face.width()) {
      while (x < face.width() && (row[x] >> 24) == 0) ++x;
      const int start = x;
      while (x < face.width() && (row[x] >> 24) != 0) ++x;
      if (x > start) region += QRect(start, y, x - start, 1);
    }
  }
  return region;
}

bool ClockWindowExists() { return !ClockWindow.isNull(); }

WindowRect ClockWindowRect() {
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
