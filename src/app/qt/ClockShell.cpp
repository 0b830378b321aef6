#include "app/qt/ClockShell.h"

#include "app/LoadSkin.h"
#include "app/Placement.h"
#include "app/Shell.h"

#include "platform/Console.h"
#include "platform/qt/UserFolders.h"
#include "skin/SkinFolder.h"

#include <QActionGroup>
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
      ticker_(clock_) {
  clock_.window = &window_;
  // Real X ids before anything is shown, so the window's states can be set while it is unmapped.
  window_.winId();
  window_.SkipTaskbarAndPager();
  // The Escape that will close the menu is the menu's, whatever was pressed before it opened.
  QObject::connect(&menu_, &QMenu::aboutToShow, [this] { window_.ForgetEscape(); });
}

ClockShell::~ClockShell() {
  ticker_.Stop();
  clock_.window = nullptr;
}

bool ClockShell::Start() {
  ShowTrayIcon();
  // The installed skins, then the user's own; a user's skin of the same name wins.
  const std::vector<std::wstring> folders = {SkinsFolder(), platform::UserSkinsFolder()};
  const std::vector<SkinPlace> places = ListSkinPlaces(folders);
  for (const SkinPlace& place : places) skinFolders_[place.name] = place.folderPath;
  StartRefusals refused;
  const SkinLoader tryAtStart = [this, &refused](const std::wstring& name) {
    if (LoadListedSkin(name)) return true;
    refused.Add(name, skinFolders_.at(name), refusal_);
    return false;
  };
  const SkinCatalogue catalogue = BuildCatalogue(places, tryAtStart);
  BuildMenu(catalogue);
  commands_ = catalogue.commands;
  inUse_ = catalogue.inUse;
  if (catalogue.unlisted > 0) {
    platform::WriteStandardError(L"skinclock: " + UnlistedSkinsText(catalogue.unlisted));
  }
  if (!catalogue.loaded) {
    const std::vector<std::wstring> lines = NoSkinLines(folders, refused);
    platform::WriteStandardError(L"skinclock: " + JoinedLines(lines));
    QMessageBox box(QMessageBox::Critical, QString::fromWCharArray(FAILURE_CAPTION),
                    QString::fromStdWString(JoinedLines(lines)), QMessageBox::Ok);
    // The reasons quote settings as written: "<skin>" is no markup. The command is to be copied.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    tray_.Hide();
    return false;
  }
  // Said only for a clock that is going to show.
  if (!tray_.TrayThere()) std::fputs(NO_TRAY_LINE, stderr);
  tray_.Tell(QString::fromWCharArray(BALLOON_TITLE), QString::fromWCharArray(BALLOON_TEXT));
  WatchScreens();
  ShowClockWindow(window_, ticker_);
  return true;
}

void ClockShell::RunExitSequence() {
  tray_.Hide();
  ReleaseSkinImages(clock_.CurrentSkin);
  ticker_.Stop();
  QCoreApplication::exit(0);
}

void ClockShell::BuildMenu(const SkinCatalogue& catalogue) {
  QMenu* list = &menu_;
  // Exclusive, so that the exported entries are radio items: one to a list.
  QActionGroup* group = new QActionGroup(&menu_);
  for (const MenuEntry& entry : catalogue.entries) {
    const QString text = QString::fromStdWString(entry.text);
    const std::int32_t identifier = entry.identifier;
    switch (entry.kind) {
      case MenuEntryKind::LIST:
        list = menu_.addMenu(text);
        group = new QActionGroup(list);
        continue;
      case MenuEntryKind::BREAK:
        // Qt menus have no column break; a separator sets Exit apart as the break does on Windows.
        menu_.addSeparator();
        continue;
      case MenuEntryKind::SKIN: {
        QAction* action = list->addAction(text);
        action->setCheckable(true);
        action->setChecked(identifier == catalogue.inUse);
        group->addAction(action);
        skinEntries_[identifier] = action;
        QObject::connect(action, &QAction::triggered,
                         [this, identifier] { HandleCommand(identifier); });
        continue;
      }
      case MenuEntryKind::EXIT:
        QObject::connect(menu_.addAction(text), &QAction::triggered,
                         [this, identifier] { HandleCommand(identifier); });
        continue;
    }
  }
}

void ClockShell::ShowTrayIcon() { tray_.Show(); }

void ClockShell::WatchScreens() {
  // Queued, so that a change that adds, removes and resizes screens in one go is judged once
  // Qt's list of screens has settled.
  const auto judge = [this] { QTimer::singleShot(0, &window_, [this] { KeepOnSomeScreen(); }); };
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
  std::vector<raster::PixelRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    screens.push_back(
        {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
  }
  const QRect frame = window_.frameGeometry();
  if (LiesOffEveryScreen(
          {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()},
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
  if (outcome == CommandOutcome::SKIN_REFUSED) ReportRefused(commands_.at(command));
  // A checkable entry checks itself when chosen, and its group unchecks only its own list: the
  // mark goes back to the skin in use, whichever list it is in.
  for (const std::int32_t entry : {static_cast<std::int32_t>(command), before, inUse_}) {
    const auto action = skinEntries_.find(entry);
    if (action != skinEntries_.end()) action->second->setChecked(entry == inUse_);
  }
}

void ClockShell::ReportRefused(const std::wstring& name) {
  const std::wstring text = RefusedSkinText(name, refusal_);
  platform::WriteStandardError(L"skinclock: " + std::wstring(REFUSED_TITLE) + L": " + text);
  tray_.Tell(QString::fromWCharArray(REFUSED_TITLE), QString::fromStdWString(text));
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
