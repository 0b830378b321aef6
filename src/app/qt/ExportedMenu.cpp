#include "app/qt/ExportedMenu.h"

#include "app/qt/DBusStructs.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

namespace sni {

// A menu entry and the entries under it, as far down as asked.
struct MenuLayout {
  int id = 0;
  QVariantMap properties;
  QList<MenuLayout> children;
};

struct MenuItem {
  int id = 0;
  QVariantMap properties;
};

struct MenuItemKeys {
  int id = 0;
  QStringList names;
};

struct MenuEvent {
  int id = 0;
  QString name;
  QDBusVariant data;
  uint timestamp = 0;
};

}  // namespace sni

Q_DECLARE_METATYPE(sni::MenuLayout)
Q_DECLARE_METATYPE(sni::MenuItem)
Q_DECLARE_METATYPE(sni::MenuItemKeys)
Q_DECLARE_METATYPE(sni::MenuEvent)

namespace sni {

QDBusArgument& operator<<(QDBusArgument& out, const MenuItem& item) {
  return Write(out, item.id, item.properties);
}
const QDBusArgument& operator>>(const QDBusArgument& in, MenuItem& item) {
  return Read(in, item.id, item.properties);
}
QDBusArgument& operator<<(QDBusArgument& out, const MenuItemKeys& keys) {
  return Write(out, keys.id, keys.names);
}
const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemKeys& keys) {
  return Read(in, keys.id, keys.names);
}
QDBusArgument& operator<<(QDBusArgument& out, const MenuEvent& event) {
  return Write(out, event.id, event.name, event.data, event.timestamp);
}
const QDBusArgument& operator>>(const QDBusArgument& in, MenuEvent& event) {
  return Read(in, event.id, event.name, event.data, event.timestamp);
}

// The children go as variants (av), each holding a layout of its own.
QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& layout) {
  out.beginStructure();
  out << layout.id << layout.properties;
  out.beginArray(qMetaTypeId<QDBusVariant>());
  for (const MenuLayout& child : layout.children) {
    out << QDBusVariant(QVariant::fromValue(child));
  }
  out.endArray();
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& layout) {
  in.beginStructure();
  in >> layout.id >> layout.properties;
  layout.children.clear();
  in.beginArray();
  while (!in.atEnd()) {
    QDBusVariant child;
    in >> child;
    layout.children.append(qdbus_cast<MenuLayout>(child.variant()));
  }
  in.endArray();
  in.endStructure();
  return in;
}

}  // namespace sni

const QString ExportedMenu::PATH = QStringLiteral("/MenuBar");

namespace {

const QString UNKNOWN_ENTRY = QStringLiteral("com.canonical.dbusmenu.Error.UnknownId");

// Qt marks a menu's mnemonic with '&' ("&&" for an ampersand), the exported menu with '_' ("__"
// for an underscore).
QString MenuLabel(const QString& text) {
  QString label;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'_') {
      label += QStringLiteral("__");
    } else if (c != u'&') {
      label += c;
    } else if (i + 1 < text.size()) {
      label += text[i + 1] == u'&' ? u'&' : u'_';
      if (text[i + 1] == u'&') ++i;
    }
  }
  return label;
}

// The exported menu: the clock's own QMenu, read afresh on every request, its entries numbered
// for as long as they live.
class MenuExport : public QObject, public QDBusContext {
  // Qt finds the call's context through the object's own meta-object.
  Q_OBJECT

 public:
  explicit MenuExport(QMenu& menu) : menu_(menu) {
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    QObject::connect(&flush_, &QTimer::timeout, this, [this] { Flush(); });
    Watch(&menu_);
  }

  uint revision() const { return revision_; }

  // False for an entry that is not (or no longer) there.
  bool Layout(int id, int depth, const QStringList& names, sni::MenuLayout& layout) {
    QMenu* menu = nullptr;
    if (id == 0) {
      menu = &menu_;
      layout.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
      QAction* action = Find(id);
      if (action == nullptr) return false;
      layout.properties = Properties(action, names);
      menu = action->menu();
    }
    layout.id = id;
    if (menu == nullptr || depth == 0) return true;
    Watch(menu);
    for (QAction* action : menu->actions()) {
      sni::MenuLayout child;
      Layout(Id(action), depth - 1, names, child);
      layout.children.append(child);
    }
    return true;
  }

  QVariantMap Properties(int id, const QStringList& names, bool& known) {
    QAction* action = Find(id);
    known = action != nullptr || id == 0;
    if (action == nullptr) return {};
    return Properties(action, names);
  }

  // Chosen on the host's menu: run as the clock's own menu would, once this call has returned,
  // since Exit takes the item off the bus.
  bool Clicked(int id, const QString& event) {
    QAction* action = Find(id);
    if (action == nullptr) return false;
    if (event == QStringLiteral("clicked") && action->menu() == nullptr && action->isEnabled()) {
      QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    }
    return true;
  }

  bool Known(int id) { return id == 0 || Find(id) != nullptr; }

  // Says why the host's call cannot be answered.
  void UnknownEntry(int id) {
    sendErrorReply(UNKNOWN_ENTRY, QStringLiteral("no menu entry %1").arg(id));
  }

  std::function<void(const QList<sni::MenuItem>&)> propertiesChanged;
  std::function<void(uint, int)> layoutChanged;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ActionChanged:
        changed_.insert(static_cast<QActionEvent*>(event)->action());
        flush_.start();
        break;
      case QEvent::ActionAdded:
      case QEvent::ActionRemoved:
        layoutChanged_ = true;
        flush_.start();
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static QVariantMap Properties(QAction* action, const QStringList& names) {
    QVariantMap all;
    if (action->isSeparator()) {
      all.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
      all.insert(QStringLiteral("label"), MenuLabel(action->text()));
    }
    if (!action->isEnabled()) all.insert(QStringLiteral("enabled"), false);
    if (!action->isVisible()) all.insert(QStringLiteral("visible"), false);
    if (action->menu() != nullptr) {
      all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    if (action->isCheckable()) {
      const QActionGroup* group = action->actionGroup();
      all.insert(QStringLiteral("toggle-type"), group != nullptr && group->isExclusive()
                                                    ? QStringLiteral("radio")
                                                    : QStringLiteral("checkmark"));
      all.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    if (names.isEmpty()) return all;
    QVariantMap asked;
    for (const QString& name : names) {
      if (all.contains(name)) asked.insert(name, all.value(name));
    }
    return asked;
  }

  int Id(QAction* action) {
    const auto known = ids_.constFind(action);
    if (known != ids_.constEnd()) return *known;
    const int id = nextId_++;
    ids_.insert(action, id);
    actions_.insert(id, action);
    QObject::connect(action, &QObject::destroyed, this, [this, action, id] {
      ids_.remove(action);
      actions_.remove(id);
    });
    return id;
  }

  QAction* Find(int id) const { return actions_.value(id).data(); }

  void Watch(QMenu* menu) {
    if (watched_.contains(menu)) return;
    watched_.insert(menu);
    menu->installEventFilter(this);
    QObject::connect(menu, &QObject::destroyed, this, [this, menu] { watched_.remove(menu); });
  }

  // Many entries change at once (a radio mark moving): the host hears of them together.
  void Flush() {
    if (layoutChanged_) {
      layoutChanged_ = false;
      changed_.clear();
      if (layoutChanged) layoutChanged(++revision_, 0);
      return;
    }
    QList<sni::MenuItem> updated;
    for (QAction* action : std::as_const(changed_)) {
      const auto id = ids_.constFind(action);
      if (id != ids_.constEnd()) updated.append({*id, Properties(action, {})});
    }
    changed_.clear();
    if (!updated.isEmpty() && propertiesChanged) propertiesChanged(updated);
  }

  QMenu& menu_;
  QHash<QAction*, int> ids_;
  QHash<int, QPointer<QAction>> actions_;
  int nextId_ = 1;
  uint revision_ = 1;
  QSet<QMenu*> watched_;
  QSet<QAction*> changed_;
  bool layoutChanged_ = false;
  QTimer flush_;
};

class MenuAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ Version)
  Q_PROPERTY(QString TextDirection READ TextDirection)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

 public:
  explicit MenuAdaptor(MenuExport* menu) : QDBusAbstractAdaptor(menu), menu_(menu) {
    menu_->propertiesChanged = [this](const QList<sni::MenuItem>& updated) {
      emit ItemsPropertiesUpdated(updated, {});
    };
    menu_->layoutChanged = [this](uint revision, int parent) {
      emit LayoutUpdated(revision, parent);
    };
  }

  uint Version() const { return 3; }
  QString TextDirection() const {
    return QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr");
  }
  QString Status() const { return QStringLiteral("normal"); }
  QStringList IconThemePath() const { return {}; }

 public slots:
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                 sni::MenuLayout& layout) {
    if (!menu_->Layout(parentId, recursionDepth, propertyNames, layout)) {
      menu_->UnknownEntry(parentId);
    }
    return menu_->revision();
  }

  QList<sni::MenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    QList<sni::MenuItem> items;
    for (const int id : ids) {
      bool known = false;
      QVariantMap properties = menu_->Properties(id, propertyNames, known);
      if (known) items.append({id, properties});
    }
    return items;
  }

  QDBusVariant GetProperty(int id, const QString& name) {
    bool known = false;
    const QVariantMap properties = menu_->Properties(id, {name}, known);
    if (!known) menu_->UnknownEntry(id);
    return QDBusVariant(properties.value(name, QString()));
  }

  void Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!menu_->Clicked(id, eventId)) menu_->UnknownEntry(id);
  }

  QList<int> EventGroup(const QList<sni::MenuEvent>& events) {
    QList<int> unknown;
    for (const sni::MenuEvent& event : events) {
      if (!menu_->Clicked(event.id, event.name)) unknown.append(event.id);
    }
    return unknown;
  }

  // The menu is whole before it is shown: the host has nothing to fetch again.
  bool AboutToShow(int id) {
    if (!menu_->Known(id)) menu_->UnknownEntry(id);
    return false;
  }

  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    for (const int id : ids) {
      if (!menu_->Known(id)) idErrors.append(id);
    }
    return {};
  }

 signals:
  void ItemsPropertiesUpdated(const QList<sni::MenuItem>& updatedProps,
                              const QList<sni::MenuItemKeys>& removedProps);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  MenuExport* menu_;
};

}  // namespace

struct ExportedMenu::Objects {
  explicit Objects(QMenu& clockMenu) : menu(clockMenu) {
    // Owned by the object it serves.
    new MenuAdaptor(&menu);
  }
  MenuExport menu;
};

ExportedMenu::ExportedMenu(QMenu& menu) {
  qDBusRegisterMetaType<sni::MenuLayout>();
  qDBusRegisterMetaType<sni::MenuItem>();
  qDBusRegisterMetaType<QList<sni::MenuItem>>();
  qDBusRegisterMetaType<sni::MenuItemKeys>();
  qDBusRegisterMetaType<QList<sni::MenuItemKeys>>();
  qDBusRegisterMetaType<sni::MenuEvent>();
  qDBusRegisterMetaType<QList<sni::MenuEvent>>();
  qDBusRegisterMetaType<QList<int>>();
  objects_ = std::make_unique<Objects>(menu);
}

ExportedMenu::~ExportedMenu() = default;

QObject& ExportedMenu::Object() { return objects_->menu; }

#include "ExportedMenu.moc"
