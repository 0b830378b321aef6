#pragma once
// The Windows clock object, and what its shell does with the notification icon and the menu. The
// entry sequence is RunClock's, the window procedure WndProc's, the tick SecondTicker's and where
// the window sits ClockPlacement's.

#include "app/Clock.h"
#include "app/EscapeKey.h"
#include "app/SkinCatalogue.h"
#include "app/win32/SecondTicker.h"
#include "app/win32/ShellCalls.h"
#include "platform/Session.h"
#include "platform/win32/LayeredWindow.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>

constexpr UINT WM_TRAY_NOTIFY = WM_APP + 0x44;
constexpr UINT TRAY_ICON_ID = 101;
constexpr WORD ICON_RESOURCE = 101;

// The record form that ends with dwInfoFlags: 936 bytes in a 32-bit build, 952 in a 64-bit one,
// where the handles are twice as wide.
constexpr DWORD TRAY_RECORD_SIZE = NOTIFYICONDATAW_V2_SIZE;
static_assert(TRAY_RECORD_SIZE == (sizeof(void*) == 4 ? 936 : 952), "tray record form");

// The Windows clock object, one for the process: made first thing in the entry point and handed
// to the clock window as its creation data, where the window procedure finds it again. Its
// members are set up in this order and released in the reverse one: the window's kept face goes
// while GDI+ still runs.
struct ClockShell {
  ClockShell() = default;
  // The skin's images go first, while GDI+ is still running; the window, which outlives this
  // object, stops reaching it.
  ~ClockShell();
  ClockShell(const ClockShell&) = delete;
  ClockShell& operator=(const ClockShell&) = delete;

  // The window the clock is drawn in, once made: its face is the clock's from then on.
  void TakeWindow(HWND handle);

  // CurrentSkin and the clock window.
  Clock clock;
  SkinCommandMap SkinCommandTable;
  platform::ImagingSession gdiplus;
  std::optional<platform::LayeredWindow> window;
  SecondTicker ticker{clock};

  HINSTANCE AppInstance = nullptr;
  HMENU ClockMenu = nullptr;
  NOTIFYICONDATAW TrayIconData = {};
  EscapeKey escape;
  // The skin entry that has the menu's radio check; 0 for none.
  std::int32_t markedSkin = 0;

  // Every change to the notification icon and every opening of the menu goes through these.
  const ShellCalls& Calls() const { return calls_; }

 private:
  friend struct ShellCallsSeam;
  ShellCalls calls_;
};

// Fills the shell's TrayIconData for the window and adds the icon with its balloon.
void AddTrayIcon(ClockShell& shell, HWND window);

// Adds the icon again, without the balloon, which told the user once at start: the taskbar
// restarted.
void ReAddTrayIcon(const ClockShell& shell);

// The icon's balloon, once, with the warning sign: why a skin chosen was not loaded; and standard
// error, when it was redirected. With no tray there is nowhere else a program without a console
// may say it, and the skin in use stays either way.
void ShowRefusal(const ClockShell& shell, const std::wstring& text);

// Marks the skin entry `identifier` in ClockMenu with the radio check, and no other skin entry.
void MarkSkinInUse(ClockShell& shell, std::int32_t identifier);

// The catalogue's entries appended to the menu: the skins, in sub-menus when it has lists, then
// the break and Exit.
void AppendCatalogue(HMENU menu, const SkinCatalogue& catalogue);
