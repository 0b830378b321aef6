#include "app/qt/StatusNotifierItem.h"

#include "app/qt/DBusStructs.h"
#include "app/qt/ExportedMenu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>

namespace sni {

// An icon as the item's properties carry it: ARGB32, each pixel in network byte order.
struct IconPixmap {
  // The pixels take width * height * 4 bytes, row after row without padding: 512 for 16 by 8.
  int width = 0;
  int height = 0;
  QByteArray pixels;
};
using IconPixmaps = QList<IconPixmap>;

struct ToolTip {
  QString iconName;
  IconPixmaps icons;
  QString title;
  QString text;
};

}  // namespace sni

Q_DECLARE_METATYPE(sni::IconPixmap)
Q_DECLARE_METATYPE(sni::ToolTip)

namespace sni {

QDBusArgument& operator<<(QDBusArgument& out, const IconPixmap& icon) {
  return Write(out, icon.width, icon.height, icon.pixels);
}
const QDBusArgument& operator>>(const QDBusArgument& in, IconPixmap& icon) {
  return Read(in, icon.width, icon.height, icon.pixels);
}
QDBusArgument& operator<<(QDBusArgument& out, const ToolTip& tip) {
  return Write(out, tip.iconName, tip.icons, tip.title, tip.text);
}
const QDBusArgument& operator>>(const QDBusArgument& in, ToolTip& tip) {
  return Read(in, tip.iconName, tip.icons, tip.title, tip.text);
}

}  // namespace sni

namespace {

const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ITEM_PATH = QStringLiteral("/StatusNotifierItem");

// A few sizes, so that a host scales the nearest down rather than a large one a long way.
sni::IconPixmaps Pixmaps(const QImage& icon) {
  sni::IconPixmaps pixmaps;
  if (icon.isNull()) return pixmaps;
  for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
    // The shape is kept, so size is the longer side: a 64 by 32 icon becomes 16 by 8 at size 16.
    // That is why the pixmap takes its width and height from the scaled image.
    const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    sni::IconPixmap pixmap{scaled.width(), scaled.height(), QByteArray()};
    pixmap.pixels.reserve(static_cast<qsizetype>(scaled.sizeInBytes()));
    for (int y = 0; y < scaled.height(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(scaled.constScanLine(y));
      for (int x = 0; x < scaled.width(); ++x) {
        // A pixel is one number in the machine's byte order; swapped where needed, 0xFF102030 goes
        // out as the bytes FF 10 20 30, alpha first.
        const quint32 pixel = qToBigEndian(row[x]);
        pixmap.pixels.append(reinterpret_cast<const char*>(&pixel), sizeof pixel);
      }
    }
    pixmaps.append(pixmap);
  }
  return pixmaps;
}

// A place a host gives is in the screen's own pixels; Qt's are larger by the scale it applies.
QPoint FromScreenPixels(QPoint at) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect logical = screen->geometry();
    // Only the size is scaled; the top left corner is the same in both systems. On a screen of
    // 1920 by 1080 at scale 2 and origin 0,0, the native area is 3840 by 2160, and 3000,100
    // becomes 1500,50.
    const QRect native(logical.topLeft(), logical.size() * screen->devicePixelRatio());
    if (native.contains(at)) {
      return logical.topLeft() + (at - logical.topLeft()) / screen->devicePixelRatio();
    }
  }
  // No screen holds the place: use the pointer's, which is in Qt's coordinates already.
  return QCursor::pos();
}

class ItemAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ Category)
  Q_PROPERTY(QString Id READ Id)
  Q_PROPERTY(QString Title READ Title)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(int WindowId READ WindowId)
  Q_PROPERTY(QString IconThemePath READ None)
  Q_PROPERTY(QString IconName READ None)
  Q_PROPERTY(sni::IconPixmaps IconPixmap READ IconPixmap)
  Q_PROPERTY(QString OverlayIconName READ None)
  Q_PROPERTY(sni::IconPixmaps OverlayIconPixmap READ NoPixmaps)
  Q_PROPERTY(QString AttentionIconName READ None)
  Q_PROPERTY(sni::IconPixmaps AttentionIconPixmap READ NoPixmaps)
  Q_PROPERTY(QString AttentionMovieName READ None)
  Q_PROPERTY(sni::ToolTip ToolTip READ ToolTip)
  Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ Menu)

 public:
  ItemAdaptor(QObject* item, const QImage& icon, const QString& tip,
              std::function<void(QPoint)> openMenu)
      : QDBusAbstractAdaptor(item),
        pixmaps_(Pixmaps(icon)),
        tip_(tip),
        openMenu_(std::move(openMenu)) {}

  QString Category() const { return QStringLiteral("ApplicationStatus"); }
  QString Id() const { return QCoreApplication::applicationName(); }
  QString Title() const { return tip_; }
  QString Status() const { return QStringLiteral("Active"); }
  int WindowId() const { return 0; }
  QString None() const { return {}; }
  sni::IconPixmaps IconPixmap() const { return pixmaps_; }
  sni::IconPixmaps NoPixmaps() const { return {}; }
  sni::ToolTip ToolTip() const { return {QString(), {}, tip_, QString()}; }
  // Hosts then show the exported menu at the icon on a left click too.
  bool ItemIsMenu() const { return true; }
  QDBusObjectPath Menu() const { return QDBusObjectPath(ExportedMenu::PATH); }

 public slots:
  // For hosts that ask the item to show its menu rather than showing the exported one.
  void ContextMenu(int x, int y) { openMenu_(FromScreenPixels({x, y})); }
  void Activate(int x, int y) { openMenu_(FromScreenPixels({x, y})); }
  // Nothing to do, but the slot has to exist, or a host's call would be answered with an
  // unknown-method error; Scroll likewise.
  void SecondaryActivate(int, int) {}
  void Scroll(int, const QString&) {}

 private:
  const sni::IconPixmaps pixmaps_;
  const QString tip_;
  const std::function<void(QPoint)> openMenu_;
};

}  // namespace

struct StatusNotifierItem::Objects {
  QObject item;
  ExportedMenu menu;
  Objects(QMenu& clockMenu, const QImage& icon, const QString& tip,
          std::function<void(QPoint)> openMenu)
      : menu(clockMenu) {
    // Owned by the object it serves.
    new ItemAdaptor(&item, icon, tip, std::move(openMenu));
  }
};

StatusNotifierItem::StatusNotifierItem(QMenu& menu, const QImage& icon, const QString& tip,
                                       std::function<void(QPoint)> openMenu) {
  qDBusRegisterMetaType<sni::IconPixmap>();
  qDBusRegisterMetaType<sni::IconPixmaps>();
  qDBusRegisterMetaType<sni::ToolTip>();
  objects_ = std::make_unique<Objects>(menu, icon, tip, std::move(openMenu));
  service_ =
      QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
}

// Runs before the members are destroyed, so the objects leave the bus while they still exist.
StatusNotifierItem::~StatusNotifierItem() { Unregister(); }

void StatusNotifierItem::Register() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  if (!onBus_) {
    onBus_ = bus.registerObject(ITEM_PATH, &objects_->item, QDBusConnection::ExportAdaptors) &&
             bus.registerObject(ExportedMenu::PATH, &objects_->menu.Object(),
                                QDBusConnection::ExportAdaptors) &&
             bus.registerService(service_);
    if (!onBus_) return TakeOff(bus);
  }
  QDBusMessage name =
      QDBusMessage::createMethodCall(WATCHER, QStringLiteral("/StatusNotifierWatcher"), WATCHER,
                                     QStringLiteral("RegisterStatusNotifierItem"));
  name << service_;
  bus.call(name, QDBus::NoBlock);
}

void StatusNotifierItem::Unregister() {
  if (!onBus_) return;
  // Makes a second call harmless and lets a later Register export everything afresh.
  onBus_ = false;
  TakeOff(QDBusConnection::sessionBus());
}

void StatusNotifierItem::TakeOff(QDBusConnection bus) {
  bus.unregisterService(service_);
  bus.unregisterObject(ITEM_PATH);
  bus.unregisterObject(ExportedMenu::PATH);
}

#include "StatusNotifierItem.moc"
