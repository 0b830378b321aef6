#pragma once
// The Windows shell: the entry sequence (RunClock.cpp), the window procedure with the notification
// icon and the context menu (WndProc.cpp), and where the window sits (ClockPlacement.cpp).
// WinMain.cpp only calls RunClock, so tests can link everything here.

#include "app/Clock.h"
#include "app/SkinCatalogue.h"
#include "platform/Session.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

constexpr UINT_PTR CLOCK_TIMER_ID = 0xFF00;
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 0x44;
constexpr UINT TRAY_ICON_ID = 101;
constexpr WORD ICON_RESOURCE = 101;
// Past the whole second, so a tick that the system delivers a little early still samples the new
// second.
constexpr int TICK_MARGIN_MS = 5;

#ifndef WM_GETDPISCALEDSIZE
// Sent from Windows 10 1703 on; the headers name it only when building for a system that new.
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

// The record form that ends with dwInfoFlags: 936 bytes in a 32-bit build, 952 in a 64-bit one,
// where the handles are twice as wide.
constexpr DWORD TRAY_RECORD_SIZE = NOTIFYICONDATAW_V2_SIZE;
static_assert(TRAY_RECORD_SIZE == (sizeof(void*) == 4 ? 936 : 952), "tray record form");

// The window-system calls that open the context menu, gathered so that a test can stand in for
// them and see their order; the system's own unless a test has put others here.
struct ContextMenuCalls {
  BOOL(WINAPI* getCursorPos)(LPPOINT);
  BOOL(WINAPI* setForegroundWindow)(HWND);
  BOOL(WINAPI* trackPopupMenu)(HMENU, UINT, int, int, int, HWND, const RECT*);
  BOOL(WINAPI* postMessage)(HWND, UINT, WPARAM, LPARAM);
};

// The Windows clock object, one for the process: made first thing in the entry point and handed
// to the clock window as its creation data, where the window procedure finds it again. Its first
// three members are set up in this order and released in the reverse one.
struct ClockShell {
  ClockShell() = default;
  // The skin's images go first, while GDI+ is still running; the window, which outlives this
  // object, stops reaching it.
  ~ClockShell();
  ClockShell(const ClockShell&) = delete;
  ClockShell& operator=(const ClockShell&) = delete;

  // CurrentSkin and the clock window.
  Clock clock;
  SkinCommandMap SkinCommandTable;
  platform::ImagingSession gdiplus;

  HINSTANCE AppInstance = nullptr;
  HMENU ClockMenu = nullptr;
  NOTIFYICONDATAW TrayIconData = {};
  ContextMenuCalls MenuCalls = {GetCursorPos, SetForegroundWindow, TrackPopupMenu, PostMessageW};
  // Set while an Escape pressed on the clock is down. Only that key's release ends the program:
  // the Escape that closes the context menu goes down in the menu, and its release then comes to
  // the clock, which the menu made the foreground window.
  bool escapeDown = false;
};

// The window procedure of a window created with its ClockShell as the creation data; a window
// created without one gets the default handling only.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the shell's TrayIconData for the window and adds the icon with its balloon.
void AddTrayIcon(ClockShell& shell, HWND window);

// Marks the skin entry `identifier` in ClockMenu with the radio check, and no other skin entry.
void MarkSkinInUse(const ClockShell& shell, std::int32_t identifier);

// Sets CLOCK_TIMER_ID to fire just after the next whole second of the wall clock. Called at every
// tick, so the wait is always measured afresh and a second is never skipped or shown twice.
void ArmClockTimer(HWND window);

// Centres the window on the primary screen, keeping its size: at start, and after a display change
// that leaves it on no monitor.
void CentreClockWindow(HWND window);

// True when a display change has left the window wholly off every monitor.
bool OffEveryMonitor(HWND window);

// What the clock and the preview do once the first skin is in use: centre the window, start the
// tick, show the window and draw the face.
void ShowClockWindow(const Clock& clock);

// Hands a left-button press on the window to the window system as one on a caption, which then
// drags the window with the mouse.
void DragClockWindow(HWND window);

// The window's size in pixels, which is the dial's on every monitor, whatever its scale.
SIZE ClockWindowSize(HWND window);

// Moves the window to the top-left corner of the rectangle the system suggests after a change of
// scale, keeping its size.
void TakeSuggestedPosition(HWND window, const RECT& suggested);

// The whole run from the entry point: 0 after a normal end, -1 when no skin loads.
int RunClock(HINSTANCE instance);
