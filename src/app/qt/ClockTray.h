#pragma once
// The clock's icon in whatever notification area the desktop has, and the few messages the
// clock has for its user.
//
// Where a StatusNotifier host is on the session bus, the icon is the clock's own item there;
// otherwise Qt's tray icon, docked in an XEmbed tray. Qt decides once, as its first tray icon is
// made, which kind of tray it serves, and keeps to that for the whole run; so neither icon is made
// before a tray of either kind is there, and until then the session bus and the X server are
// watched for one.

#include "app/qt/StatusNotifierItem.h"

#include <QAbstractNativeEventFilter>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>

class ClockTray : public QObject, public QAbstractNativeEventFilter {
 public:
  // `menu` is the icon's menu; `openMenu` opens it at a point on the screen, when the icon is
  // clicked in a way that asks for the menu and the tray does not show it by itself.
  ClockTray(QMenu& menu, std::function<void(QPoint)> openMenu);
  ~ClockTray() override;

  // Shows the icon now or as soon as a tray comes; Hide removes it and stops waiting.
  void Show();
  void Hide();

  // True when a notification area is there to show the icon.
  bool TrayThere() const;

  // Tells the user something once: through the desktop's notification service when one is on
  // the session bus, else as a balloon at an icon docked in an XEmbed tray, else not at all.
  // False when it could be told nowhere.
  bool Tell(const QString& title, const QString& text);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

 private:
  bool StatusNotifierHostThere() const;
  bool XEmbedTrayThere() const;
  void WatchX11();
  void WatchBus();
  void TrayMayHaveCome();
  void BalloonWhenDocked(const QString& title, const QString& text, int tries);

  QMenu& menu_;
  std::function<void(QPoint)> openMenu_;
  // At most one of them, made only once a tray is there.
  std::unique_ptr<StatusNotifierItem> item_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  bool shown_ = false;
  // The X selection a tray of the XEmbed kind owns, and the XFixes event that says its owner
  // changed (-1 without XFixes).
  std::uint32_t traySelection_ = 0;
  int selectionEvent_ = -1;
  QTimer balloonWait_;
  // Started when a tray may have come, so it is looked for from the event loop.
  QTimer hostCame_;
};
