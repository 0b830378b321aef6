#include "app/qt/ClockFaceWindow.h"

#include "app/Placement.h"
#include "platform/qt/CompositorWatch.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
  std::free(reply);
  return atom;
}

}  // namespace

ClockFaceWindow::ClockFaceWindow(std::function<void()> requestExit,
                                 std::function<void(QPoint)> openMenu)
    : requestExit_(std::move(requestExit)), openMenu_(std::move(openMenu)) {}

void ClockFaceWindow::CentreOnPrimaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect();
  const QSize size = PlacedGeometry().size();
  setPosition(area.left() + CentredPosition(area.width(), size.width()),
              area.top() + CentredPosition(area.height(), size.height()));
}

void ClockFaceWindow::SkipTaskbarAndPager() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr) return;
  // Qt keeps states already on an unmapped window when it adds its own at mapping.
  const xcb_atom_t states[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(winId()),
                      Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
  // A compositor that draws shadows draws one of the window's whole square, the dial's
  // transparent corners included; the compositors that take this property then draw none.
  const std::uint32_t noShadow = 0;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()),
                      Atom(connection, "_COMPTON_SHADOW"), XCB_ATOM_CARDINAL, 32, 1, &noShadow);
  xcb_flush(connection);
}

void ClockFaceWindow::mousePressEvent(QMouseEvent* event) {
  // On the press, as X11 desktops open a context menu.
  if (event->button() == Qt::RightButton && openMenu_) {
    openMenu_(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return FaceWindow::mousePressEvent(event);
  if (startSystemMove()) return;
  dragging_ = true;
  grabOffset_ = event->globalPosition().toPoint() - position();
}

void ClockFaceWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return FaceWindow::mouseMoveEvent(event);
  setPosition(event->globalPosition().toPoint() - grabOffset_);
}

void ClockFaceWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  FaceWindow::mouseReleaseEvent(event);
}

void ClockFaceWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) escape_.Pressed();
  FaceWindow::keyPressEvent(event);
}

void ClockFaceWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
    if (escape_.Released()) requestExit_();
    return;
  }
  FaceWindow::keyReleaseEvent(event);
}

void ClockFaceWindow::focusOutEvent(QFocusEvent* event) {
  escape_.Forget();
  FaceWindow::focusOutEvent(event);
}

void ClockFaceWindow::exposeEvent(QExposeEvent* event) {
  FaceWindow::exposeEvent(event);
  if (shownOnce_ || !isExposed()) return;
  shownOnce_ = true;
  xcb_connection_t* connection = platform::XcbConnection();
  if (connection == nullptr || !platform::CompositingActive()) return;
  // xcompmgr -c shades the whole square of a translucent window from its mapping until its size
  // first changes, and only then finds it translucent: one pixel wider and back, once mapped.
  const auto window = static_cast<xcb_window_t>(winId());
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (geometry == nullptr) return;
  for (const std::uint32_t width : {geometry->width + 1u, std::uint32_t{geometry->width}}) {
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH, &width);
  }
  std::free(geometry);
  xcb_flush(connection);
}

void ClockFaceWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  requestExit_();
}

void ShowClockWindow(ClockFaceWindow& window, SecondTicker& ticker) {
  window.CentreOnPrimaryScreen();
  ticker.Start();
  window.show();
  window.raise();
  // As a window shown on Windows takes the focus, so that Escape works at once; window managers
  // give a new tool window none by themselves.
  window.requestActivate();
  ticker.Tick(true);
}
