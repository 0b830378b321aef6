#include "platform/qt/CompositorWatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace platform {

xcb_connection_t* XcbConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

SelectionWatch WatchSelection(xcb_connection_t* connection, const char* name,
                              std::uint32_t events) {
  SelectionWatch watch;
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  if (atom != nullptr) watch.selection = atom->atom;
  std::free(atom);
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (watch.selection == XCB_NONE || xfixes == nullptr || !xfixes->present) return watch;
  std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0),
                                           nullptr));
  watch.notifyEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_xfixes_select_selection_input(connection, root, watch.selection, events);
  xcb_flush(connection);
  return watch;
}

bool SelectionOwned(xcb_connection_t* connection, xcb_atom_t selection) {
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, selection), nullptr);
  const bool owned = owner != nullptr && owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}

namespace {

// Whether a compositing manager owns _NET_WM_CM_S0, asked of the server once and then kept up to
// date from XFixes selection events, so a tick makes no round trip to the server.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  CompositorWatch(xcb_connection_t* connection, QCoreApplication* application)
      : QObject(application) {
    const SelectionWatch watch =
        WatchSelection(connection, "_NET_WM_CM_S0",
                       XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                           XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                           XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    selection_ = watch.selection;
    notifyEvent_ = watch.notifyEvent;
    if (notifyEvent_ >= 0) application->installNativeEventFilter(this);
    // Asked after subscribing, so no change can fall between the answer and the first event.
    active_ = selection_ != XCB_NONE && SelectionOwned(connection, selection_);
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
  if (Compositor.isNull())
    Compositor = new CompositorWatch(connection, QCoreApplication::instance());
  return Compositor->Active();
}

}  // namespace platform
