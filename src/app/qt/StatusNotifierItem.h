#pragma once
// The clock's icon as a StatusNotifier item on the session bus, with its menu exported beside it
// (com.canonical.dbusmenu), for the panels that take icons that way.
//
// Qt's own item tells the host the icon is not a menu and drops the place the host gives for a
// click: on a Wayland panel the clock then cannot know where the icon is, and its menu opened in
// the middle of the screen. This one says the icon is a menu, so the host shows the exported menu
// at the icon on either button, and opens the clock's menu at the place a host gives when it
// asks for that instead.

#include <QDBusConnection>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class StatusNotifierItem {
 public:
  // `openMenu` opens `menu` at a point on the screen, in Qt's coordinates.
  StatusNotifierItem(QMenu& menu, const QImage& icon, const QString& tip,
                     std::function<void(QPoint)> openMenu);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Puts the item on the session bus, if it is not there yet, and names it to the watcher: again
  // whenever a watcher comes, since a new one knows no items.
  void Register();
  // Takes the item off the bus; the watcher drops it as its name goes.
  void Unregister();

 private:
  void TakeOff(QDBusConnection bus);

  struct Objects;
  std::unique_ptr<Objects> objects_;
  QString service_;
  bool onBus_ = false;
};
