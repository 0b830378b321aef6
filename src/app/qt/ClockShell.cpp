#include "app/qt/ClockShell.h"

#include "app/LoadSkin.h"
#include "app/Placement.h"
#include "app/Shell.h"

#include "platform/qt/UserFolders.h"
#include "skin/SkinFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <vector>

namespace {

// Said once at start where no notification area would show the icon (many desktops have none).
const char NO_TRAY_LINE[] =
    "skinclock: no system tray here; the skin menu is on the clock's right mouse button\n";

}  // namespace

ClockShell::ClockShell()
    : window_([this] { RunExitSequence(); }, [this](QPoint at) { menu_.popup(at); }),
      ticker_([this] { clock_.Draw(); }) {
  clock_.window = platform::WindowOf(window_);
  // Real X ids before anything is shown, so the window's states can be set while it is unmapped.
  window_.winId();
  window_.SkipTaskbarAndPager();
  // The Escape that will close the menu is the menu's, whatever was pressed before it opened.
  QObject::connect(&menu_, &QMenu::aboutToShow, [this] { window_.ForgetEscape(); });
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
  if (!catalogue.loaded) {
    const QString text =
        QString::fromWCharArray(FAILURE_TEXT) + '\n' + QString::fromStdWString(NoSkinDetail(folders));
    std::fprintf(stderr, "skinclock: %s\n", text.toUtf8().constData());
    QMessageBox::critical(nullptr, QString::fromWCharArray(FAILURE_CAPTION), text);
    tray_.Hide();
    return false;
  }
  // Said only for a clock that is going to show.
  if (!tray_.TrayThere()) std::fputs(NO_TRAY_LINE, stderr);
  tray_.Tell(QString::fromWCharArray(BALLOON_TITLE), QString::fromWCharArray(BALLOON_TEXT));
  WatchScreens();
  ShowClockWindow(window_, ticker_, clock_);
  return true;
}

void ClockShell::RunExitSequence() {
  tray_.Hide();
  ReleaseSkinImages(clock_.CurrentSkin);
  ticker_.Stop();
  QCoreApplication::exit(0);
}

void ClockShell::BuildMenu(const SkinCatalogue& catalogue) {
  for (const MenuEntry& entry : catalogue.entries) {
    // Qt menus have no column break; a separator sets Exit apart as the break does on Windows.
    if (entry.kind == MenuEntryKind::BREAK) {
      menu_.addSeparator();
      continue;
    }
    const std::int32_t identifier = entry.identifier;
    QAction* action = menu_.addAction(QString::fromStdWString(entry.text));
    if (entry.kind == MenuEntryKind::SKIN) {
      action->setCheckable(true);
      action->setChecked(identifier == catalogue.inUse);
      skinActions_.addAction(action);
      skinEntries_[identifier] = action;
    }
    QObject::connect(action, &QAction::triggered, [this, identifier] { HandleCommand(identifier); });
  }
}

void ClockShell::ShowTrayIcon() { tray_.Show(); }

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
  if (outcome == CommandOutcome::SKIN_LOADED) inUse_ = command;
  if (outcome == CommandOutcome::SKIN_REFUSED) ReportRefused(commands_.at(command));
  // A checkable entry checks itself when chosen: the mark stays on the skin in use.
  const auto inUse = skinEntries_.find(inUse_);
  if (inUse != skinEntries_.end()) inUse->second->setChecked(true);
}

void ClockShell::ReportRefused(const std::wstring& name) {
  const QString title = QString::fromWCharArray(REFUSED_TITLE);
  const QString text = QString::fromStdWString(RefusedSkinText(name, refusal_));
  std::fprintf(stderr, "skinclock: %s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
  tray_.Tell(title, text);
}

bool ClockShell::LoadListedSkin(const std::wstring& name) {
  const auto folder = skinFolders_.find(name);
  if (folder == skinFolders_.end()) return false;
  const bool loaded = LoadSkinFolder(clock_, folder->second, &refusal_);
  // Decoding leaves freed heap that glibc keeps for later; a clock that runs for weeks needs it
  // no more, so it goes back to the system after every load, taken or refused.
  ::malloc_trim(0);
  return loaded;
}
