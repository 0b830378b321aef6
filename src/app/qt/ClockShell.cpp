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
#include <optional>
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
  QObject::connect(&menu_, &QMenu::aboutToShow, [this] {
    // The Escape that will close the menu is the menu's, whatever was pressed before it opened.
    window_.ForgetEscape();
    ListSkinsAgain();
  });
}

ClockShell::~ClockShell() {
  ticker_.Stop();
  clock_.window = nullptr;
}

bool ClockShell::Start(const std::wstring& first) {
  ShowTrayIcon();
  // The installed skins, then the user's own; a user's skin of the same name wins.
  folders_ = {SkinsFolder(), platform::UserSkinsFolder()};
  const std::vector<SkinPlace> places = ListSkinPlaces(folders_);
  for (const SkinPlace& place : places) skinFolders_[place.name] = place.folderPath;
  StartRefusals refused;
  std::optional<SkinCheck> firstRefused;
  const SkinLoader tryAtStart = [&](const std::wstring& name) {
    if (LoadListedSkin(name)) return true;
    refused.Add(name, skinFolders_.at(name), refusal_);
    if (name == first && !firstRefused) firstRefused = refusal_;
    return false;
  };
  catalogue_ = BuildCatalogue(places, tryAtStart, first);
  const auto asked = catalogue_.identifiers.find(first);
  if (!first.empty() &&
      (asked == catalogue_.identifiers.end() || asked->second != catalogue_.inUse)) {
    platform::WriteStandardError(
        L"skinclock: " +
        StartSkinNotUsedText(first, folders_, firstRefused ? &*firstRefused : nullptr));
  }
  BuildMenu();
  if (catalogue_.unlisted > 0) {
    platform::WriteStandardError(L"skinclock: " + UnlistedSkinsText(catalogue_.unlisted));
  }
  if (!catalogue_.loaded) {
    const std::vector<std::wstring> lines = NoSkinLines(folders_, refused);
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

void ClockShell::BuildMenu() {
  QMenu* list = &menu_;
  // Exclusive, so that the exported entries are radio items: one to a list.
  group_ = std::make_unique<QActionGroup>(nullptr);
  QActionGroup* group = group_.get();
  for (const MenuEntry& entry : catalogue_.entries) {
    const QString text = QString::fromStdWString(entry.text);
    const std::int32_t identifier = entry.identifier;
    switch (entry.kind) {
      case MenuEntryKind::LIST:
        list = menu_.addMenu(text);
        lists_.push_back(list);
        group = new QActionGroup(list);
        continue;
      case MenuEntryKind::BREAK:
        // Qt menus have no column break; a separator sets Exit apart as the break does on Windows.
        menu_.addSeparator();
        continue;
      case MenuEntryKind::SKIN: {
        QAction* action = list->addAction(text);
        action->setCheckable(true);
        action->setChecked(identifier == catalogue_.inUse);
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

void ClockShell::ClearMenu() {
  skinEntries_.clear();
  // Each list goes with its entries and its group, then the menu's own entries.
  for (QMenu* list : lists_) delete list;
  lists_.clear();
  menu_.clear();
  group_.reset();
}

void ClockShell::ListSkinsAgain() {
  if (menu_.isVisible()) return;
  const std::vector<SkinPlace> places = ListSkinPlaces(folders_);
  std::vector<std::wstring> names;
  names.reserve(places.size());
  for (const SkinPlace& place : places) names.push_back(place.name);
  const std::size_t unlistedBefore = catalogue_.unlisted;
  const bool changed = RelistCatalogue(catalogue_, names);
  // A skin that moved between the folders is read from where it is now; one gone keeps its last
  // place, for a choice of it that was on its way.
  for (const SkinPlace& place : places) {
    if (catalogue_.identifiers.count(place.name) != 0) skinFolders_[place.name] = place.folderPath;
  }
  if (catalogue_.unlisted > 0 && catalogue_.unlisted != unlistedBefore) {
    platform::WriteStandardError(L"skinclock: " + UnlistedNewSkinsText(catalogue_.unlisted));
  }
  if (!changed) return;
  ClearMenu();
  BuildMenu();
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
  const CommandOutcome outcome = DispatchCommand(catalogue_.commands, command, load_);
  if (outcome == CommandOutcome::EXIT) return RunExitSequence();
  const std::int32_t before = catalogue_.inUse;
  if (outcome == CommandOutcome::SKIN_LOADED) catalogue_.inUse = command;
  if (outcome == CommandOutcome::SKIN_REFUSED) ReportRefused(catalogue_.commands.at(command));
  // A checkable entry checks itself when chosen, and its group unchecks only its own list: the
  // mark goes back to the skin in use, whichever list it is in.
  for (const std::int32_t entry : {static_cast<std::int32_t>(command), before, catalogue_.inUse}) {
    const auto action = skinEntries_.find(entry);
    if (action != skinEntries_.end()) action->second->setChecked(entry == catalogue_.inUse);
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
