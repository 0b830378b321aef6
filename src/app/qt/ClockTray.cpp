#include "app/qt/ClockTray.h"

#include "app/Shell.h"
#include "platform/qt/CompositorWatch.h"
#include "platform/qt/DockedWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <optional>

namespace {

const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");
const QString NOTIFICATIONS = QStringLiteral("org.freedesktop.Notifications");

QImage ClockIcon() {
  // Read as the PNG it is: an icon read by file name has Qt load every image plugin to ask.
  QImageReader icon(QStringLiteral(":/icon/skinclock.png"), "png");
  icon.setAutoDetectImageFormat(false);
  return icon.read();
}

bool OnBus(const QString& name) {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (bus == nullptr) return false;
  if (bus->isServiceRegistered(name).value()) return true;
  // A notification service is often started by the bus on the first call.
  return bus->activatableServiceNames().value().contains(name);
}

// The window Qt made for its docked icon, which QSystemTrayIcon does not name; null when none is
// found.
const QWindow* DockedIconWindow() {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("QSystemTrayIconSys")) return widget->windowHandle();
  }
  return nullptr;
}

// Qt's balloon points at Qt's idea of the icon's place. Until the tray has placed the icon, and
// Qt has heard where, that is where the icon was made: the screen's top-left corner. So the place
// is taken once the server shows the icon docked where Qt has it (a pixel either way for Qt's
// rounding of scaled pixels).
bool IconPlaced(const QRect& icon) {
  if (!icon.isValid() || icon.isEmpty()) return false;
  const QWindow* window = DockedIconWindow();
  // Nothing to ask the server about: Qt's word.
  if (window == nullptr) return true;
  const std::optional<QPoint> corner = platform::DockedCorner(*window);
  return corner && std::abs(corner->x() - icon.x()) <= 1 && std::abs(corner->y() - icon.y()) <= 1;
}

bool IsMenuRequest(int reason) {
  return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context;
}

}  // namespace

ClockTray::ClockTray(QMenu& menu, std::function<void(QPoint)> openMenu)
    : menu_(menu), openMenu_(std::move(openMenu)) {
  balloonWait_.setSingleShot(true);
  hostCame_.setSingleShot(true);
  hostCame_.setInterval(0);
  QObject::connect(&hostCame_, &QTimer::timeout, this, [this] { TrayMayHaveCome(); });
  WatchBus();
  WatchX11();
}

ClockTray::~ClockTray() {
  QCoreApplication* application = QCoreApplication::instance();
  if (selectionEvent_ >= 0 && application != nullptr) application->removeNativeEventFilter(this);
}

void ClockTray::WatchBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // A panel makes the watcher and then registers its host with it: either may come last.
  auto* watcher =
      new QDBusServiceWatcher(WATCHER, bus, QDBusServiceWatcher::WatchForRegistration, this);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                   [this] { TrayMayHaveCome(); });
  // D-Bus signals reach slots only: the timer's start() is one, and runs the check once the
  // event loop comes round.
  bus.connect(WATCHER, WATCHER_PATH, WATCHER, QStringLiteral("StatusNotifierHostRegistered"),
              &hostCame_, SLOT(start()));
}

void ClockTray::WatchX11() {
  xcb_connection_t* connection = platform::XcbConnection();
  if (connection == nullptr) return;
  // The clock's windows are on the first screen, as every tray is today.
  const platform::SelectionWatch watch = platform::WatchSelection(
      connection, "_NET_SYSTEM_TRAY_S0", XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  traySelection_ = watch.selection;
  selectionEvent_ = watch.notifyEvent;
  if (selectionEvent_ >= 0) QCoreApplication::instance()->installNativeEventFilter(this);
}

bool ClockTray::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (tray_ || item_ || type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != selectionEvent_) return false;
  const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
  if (notify->selection == traySelection_ && notify->owner != XCB_NONE) {
    // After the filters: Qt may read the same event.
    hostCame_.start();
  }
  return false;
}

bool ClockTray::StatusNotifierHostThere() const {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !OnBus(WATCHER)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      WATCHER, WATCHER_PATH, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << WATCHER << QStringLiteral("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool ClockTray::XEmbedTrayThere() const {
  xcb_connection_t* connection = platform::XcbConnection();
  return connection != nullptr && traySelection_ != XCB_NONE &&
         platform::SelectionOwned(connection, traySelection_);
}

bool ClockTray::TrayThere() const {
  if (item_) return true;
  return tray_ ? QSystemTrayIcon::isSystemTrayAvailable()
               : StatusNotifierHostThere() || XEmbedTrayThere();
}

void ClockTray::Show() {
  shown_ = true;
  if (tray_) return tray_->show();
  TrayMayHaveCome();
}

void ClockTray::Hide() {
  shown_ = false;
  balloonWait_.stop();
  if (item_) item_->Unregister();
  if (tray_) tray_->hide();
}

void ClockTray::TrayMayHaveCome() {
  if (tray_ || !shown_) return;
  const bool host = StatusNotifierHostThere();
  if (item_ || host) {
    // A watcher that comes again (a panel restarted) knows no items yet.
    if (!item_) {
      item_ = std::make_unique<StatusNotifierItem>(menu_, ClockIcon(),
                                                   QString::fromWCharArray(TRAY_TIP), openMenu_);
    }
    if (host) item_->Register();
    return;
  }
  // Qt looks for a StatusNotifier host itself as its first icon is made, finds none as above, and
  // docks its icons in XEmbed trays from then on.
  if (!XEmbedTrayThere()) return;
  tray_ = std::make_unique<QSystemTrayIcon>(QIcon(QPixmap::fromImage(ClockIcon())));
  tray_->setToolTip(QString::fromWCharArray(TRAY_TIP));
  // Qt opens the icon's menu on the right button of a docked icon.
  tray_->setContextMenu(&menu_);
  // A left click opens it too.
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (IsMenuRequest(reason)) openMenu_(QCursor::pos());
                   });
  tray_->show();
}

bool ClockTray::Tell(const QString& title, const QString& text) {
  if (OnBus(NOTIFICATIONS)) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        NOTIFICATIONS, QStringLiteral("/org/freedesktop/Notifications"), NOTIFICATIONS,
        QStringLiteral("Notify"));
    notify << QStringLiteral("skinclock") << 0u << QString() << title << text << QStringList()
           << QVariantMap() << -1;
    QDBusConnection::sessionBus().call(notify, QDBus::NoBlock);
    return true;
  }
  // A StatusNotifier item has no balloon.
  if (!tray_ || !shown_) return false;
  BalloonWhenDocked(title, text, 50);
  return true;
}

void ClockTray::BalloonWhenDocked(const QString& title, const QString& text, int tries) {
  if (IconPlaced(tray_->geometry())) {
    return tray_->showMessage(title, text, QSystemTrayIcon::Information);
  }
  if (tries <= 0) return;
  balloonWait_.disconnect();
  QObject::connect(&balloonWait_, &QTimer::timeout, this,
                   [this, title, text, tries] { BalloonWhenDocked(title, text, tries - 1); });
  balloonWait_.start(100);
}
