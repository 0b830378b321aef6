#include "app/qt/ClockShell.h"

#include "app/LoadSkin.h"
#include "app/Placement.h"
#include "app/Shell.h"

#include "platform/qt/UserFolders.h"
#include "skin/SkinFolder.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Said once at start where no notification area would show the icon (many desktops have none).
const char NO_TRAY_LINE[] =
    "skinclock: no system tray here; the skin menu is on the clock's right mouse button\n";

// A Qt menu, and the one it exports over D-Bus, search all their entries on every addition: a
// long list of skins goes into sub-menus of this many, so that start-up stays linear in the skins
// (and each list stays short enough to choose from).
constexpr std::size_t SKINS_PER_MENU = 200;

}  // namespace

ClockShell::ClockShell()
    : window_([this] { RunExitSequence(); }, [this](QPoint at) { menu_.popup(at); }),
      ticker_([this] { clock_.Draw(); }) {
  clock_.window = platform::WindowOf(window_);
  // Real X ids before anything is shown, so the window's states can be set while it is unmapped.
  window_.winId();
  window_.SkipTaskbarAndPager();
  // The icon's own menu: Qt opens it on the right button of a docked icon and exports it over
  // D-Bus to a StatusNotifier tray, which shows it itself.
  tray_.setContextMenu(&menu_);
  // The Escape that will close the menu is the menu's, whatever was pressed before it opened.
  QObject::connect(&menu_, &QMenu::aboutToShow, [this] { window_.ForgetEscape(); });
  QObject::connect(&tray_, &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // A left click opens it too; so does a tray that asks for the menu without
                     // showing the exported one, unless Qt has opened it already.
                     const bool asked = reason == QSystemTrayIcon::Trigger ||
                                        reason == QSystemTrayIcon::Context;
                     if (asked && !menu_.isVisible()) menu_.popup(QCursor::pos());
                   });
}

ClockShell::~ClockShell() {
  ticker_.Stop();
  clock_.window = {};
}

bool ClockShell::Start() {
  ShowTrayIcon();
  // The installed skins, then the user's own; a user's skin of the same name wins.
  const std::vector<std::wstring> folders = {SkinsFolder(), platform::UserSkinsFolder()};
  const std::vector<SkinPlace> places = ListSkinPlaces(folders);
  for (const SkinPlace& place : places) skinFolders_[place.name] = place.folderPath;
  const SkinCatalogue catalogue = BuildCatalogue(places, load_);
  BuildMenu(catalogue);
  commands_ = catalogue.commands;
  inUse_ = catalogue.inUse;
  if (catalogue.unlisted > 0) {
    std::fprintf(stderr, "skinclock: %s\n",
                 QString::fromStdWString(UnlistedSkinsText(catalogue.unlisted)).toUtf8().constData());
  }
  if (!catalogue.loaded) {
    const QString text =
        QString::fromWCharArray(FAILURE_TEXT) + '\n' + QString::fromStdWString(NoSkinDetail(folders));
    std::fprintf(stderr, "skinclock: %s\n", text.toUtf8().constData());
    QMessageBox::critical(nullptr, QString::fromWCharArray(FAILURE_CAPTION), text);
    tray_.hide();
    return false;
  }
  // Said only for a clock that is going to show.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) std::fputs(NO_TRAY_LINE, stderr);
  WatchScreens();
  ShowClockWindow(window_, ticker_, clock_);
  return true;
}

void ClockShell::RunExitSequence() {
  tray_.hide();
  ReleaseSkinImages(clock_.CurrentSkin);
  ticker_.Stop();
  QCoreApplication::exit(0);
}

void ClockShell::BuildMenu(const SkinCatalogue& catalogue) {
  const std::size_t skins = catalogue.commands.size();
  QMenu* list = &menu_;
  // Exclusive, so that the exported entries are radio items; one to a list.
  QActionGroup* group = nullptr;
  std::size_t listed = 0;
  for (const MenuEntry& entry : catalogue.entries) {
    // Qt menus have no column break; a separator sets Exit apart as the break does on Windows.
    if (entry.kind == MenuEntryKind::BREAK) {
      menu_.addSeparator();
      continue;
    }
    const std::int32_t identifier = entry.identifier;
    QAction* action = nullptr;
    if (entry.kind == MenuEntryKind::SKIN) {
      if (listed % SKINS_PER_MENU == 0) {
        group = new QActionGroup(&menu_);
        if (skins > SKINS_PER_MENU) {
          list = menu_.addMenu(QStringLiteral("Skins %1 to %2")
                                   .arg(listed + 1)
                                   .arg(std::min(listed + SKINS_PER_MENU, skins)));
        }
      }
      ++listed;
      action = list->addAction(QString::fromStdWString(entry.text));
      action->setCheckable(true);
      action->setChecked(identifier == catalogue.inUse);
      group->addAction(action);
      skinEntries_[identifier] = action;
    } else {
      action = menu_.addAction(QString::fromStdWString(entry.text));
    }
    QObject::connect(action, &QAction::triggered, [this, identifier] { HandleCommand(identifier); });
  }
}

void ClockShell::ShowTrayIcon() {
  // Read as the PNG it is: an icon read by file name has Qt load every image plugin to ask.
  QImageReader icon(QStringLiteral(":/icon/skinclock.png"), "png");
  icon.setAutoDetectImageFormat(false);
  tray_.setIcon(QIcon(QPixmap::fromImage(icon.read())));
  tray_.setToolTip(QString::fromWCharArray(TRAY_TIP));
  tray_.show();
  tray_.showMessage(QString::fromWCharArray(BALLOON_TITLE), QString::fromWCharArray(BALLOON_TEXT),
                    QSystemTrayIcon::Information);
}

void ClockShell::WatchScreens() {
  // Queued, so that a change that adds, removes and resizes screens in one go is judged once
  // Qt's list of screens has settled.
  const auto judge = [this] {
    QTimer::singleShot(0, &window_, [this] { KeepOnSomeScreen(); });
  };
  const auto watch = [judge](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, judge);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, [watch, judge](QScreen* screen) {
    watch(screen);
    judge();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, judge);
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, judge);
}

void ClockShell::KeepOnSomeScreen() {
  std::vector<platform::PixelRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    screens.push_back({area.left(), area.top(), area.left() + area.width(),
                       area.top() + area.height()});
  }
  const QRect frame = window_.frameGeometry();
  if (LiesOffEveryScreen({frame.left(), frame.top(), frame.left() + frame.width(),
                          frame.top() + frame.height()},
                         screens)) {
    window_.CentreOnPrimaryScreen();
  }
}

void ClockShell::HandleCommand(std::int32_t identifier) {
  // Identifiers travel in 16 bits on Windows; the same cut keeps both platforms alike.
  const auto command = static_cast<std::uint16_t>(identifier);
  const CommandOutcome outcome = DispatchCommand(commands_, command, load_);
  if (outcome == CommandOutcome::EXIT) return RunExitSequence();
  const std::int32_t before = inUse_;
  if (outcome == CommandOutcome::SKIN_LOADED) inUse_ = command;
  // A checkable entry checks itself when chosen, and its group unchecks only its own list: the
  // mark goes back to the skin in use, whichever list it is in.
  for (const std::int32_t entry : {static_cast<std::int32_t>(command), before, inUse_}) {
    const auto action = skinEntries_.find(entry);
    if (action != skinEntries_.end()) action->second->setChecked(entry == inUse_);
  }
}

bool ClockShell::LoadListedSkin(const std::wstring& name) {
  const auto folder = skinFolders_.find(name);
  if (folder == skinFolders_.end()) return false;
  const bool loaded = LoadSkinFolder(clock_, folder->second);
  // Decoding leaves freed heap that glibc keeps for later; a clock that runs for weeks needs it
  // no more, so it goes back to the system after every load, taken or refused.
  ::malloc_trim(0);
  return loaded;
}
