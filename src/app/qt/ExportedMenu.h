#pragma once
// The clock's menu on the session bus as com.canonical.dbusmenu, read afresh from the QMenu on
// every request and its entries numbered for as long as they live: what a panel shows at a
// StatusNotifier item that says it is a menu.

#include <QMenu>
#include <QObject>
#include <QString>

#include <memory>

class ExportedMenu {
 public:
  // Where on the bus the menu is put, which the item names.
  static const QString PATH;

  explicit ExportedMenu(QMenu& menu);
  ~ExportedMenu();
  ExportedMenu(const ExportedMenu&) = delete;
  ExportedMenu& operator=(const ExportedMenu&) = delete;

  // The object to put on the bus at PATH, with its adaptor.
  QObject& Object();

 private:
  struct Objects;
  std::unique_ptr<Objects> objects_;
};
