#pragma once
// The Linux shell: the clock object, the clock window, the skin menu behind the notification icon
// and on the clock's right button, the tick, and the one exit sequence that every way of ending
// runs.

#include "app/Clock.h"
#include "app/SkinCatalogue.h"
#include "app/qt/ClockFaceWindow.h"
#include "app/qt/ClockTray.h"
#include "app/qt/SecondTicker.h"
#include "skin/SkinCheck.h"

#include <QActionGroup>
#include <QMenu>

#include <map>
#include <memory>
#include <string>
#include <vector>

class ClockShell {
 public:
  ClockShell();
  ~ClockShell();
  ClockShell(const ClockShell&) = delete;
  ClockShell& operator=(const ClockShell&) = delete;

  // Lists the skins and puts the first that loads in use, `first` before the others when it is
  // one of them (and says why on stderr when it is not put in use); false when none loads, and
  // then the failure box has been shown and closed.
  bool Start(const std::wstring& first = L"");

  // Removes the icon, releases the skin images and ends the event loop with 0; harmless again.
  void RunExitSequence();

 private:
  void BuildMenu();
  // The skins folders listed again, as the menu is about to show: the menu is made anew only when
  // the skins changed, and never while it is open.
  void ListSkinsAgain();
  void ClearMenu();
  void ShowTrayIcon();
  // Says once, on stderr and where the desktop shows messages, why the chosen skin stays out.
  void ReportRefused(const std::wstring& name);
  // A clock that a change of the screens has left wholly out of sight is centred again; one
  // still partly on a screen stays where the user put it.
  void WatchScreens();
  void KeepOnSomeScreen();
  void HandleCommand(std::int32_t identifier);
  bool LoadListedSkin(const std::wstring& name);

  // First, so that the skin's images go after everything that could still draw them.
  Clock clock_;
  ClockFaceWindow window_;
  QMenu menu_;
  // The skin entries, one of them checked: the skin in use.
  std::map<std::int32_t, QAction*> skinEntries_;
  // What BuildMenu made beside the entries that the menu itself owns, removed with them.
  std::vector<QMenu*> lists_;
  std::unique_ptr<QActionGroup> group_;
  ClockTray tray_{menu_, [this](QPoint at) {
                    if (!menu_.isVisible()) menu_.popup(at);
                  }};
  SecondTicker ticker_;
  // The installed skins folder, then the user's.
  std::vector<std::wstring> folders_;
  // The menu's skins, the command table and the skin in use.
  SkinCatalogue catalogue_;
  // Each skin's folder, as it was last listed: its name alone does not say which skins folder it
  // came from.
  std::map<std::wstring, std::wstring> skinFolders_;
  // Why the skin last refused was refused.
  SkinCheck refusal_;
  const SkinLoader load_ = [this](const std::wstring& name) { return LoadListedSkin(name); };
};
