#pragma once
// The Windows shell: the entry sequence (RunClock.cpp), the window procedure with the notification
// icon and the context menu (WndProc.cpp), and where the window sits (ClockPlacement.cpp).
// WinMain.cpp only calls RunClock, so tests can link everything here.

#include "app/SkinCatalogue.h"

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

extern HINSTANCE AppInstance;
extern HMENU ClockMenu;
extern NOTIFYICONDATAW TrayIconData;
// Defined with the other process-wide objects, in their set-up order, in ProcessStatics.cpp.
extern SkinCommandMap SkinCommandTable;

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Fills TrayIconData for the window and adds the icon with its balloon.
void AddTrayIcon(HWND window);

// The window-system calls that open the context menu, gathered so that a test can stand in for
// them and see their order; the system's own unless a test has put others here.
struct ContextMenuCalls {
  BOOL(WINAPI* getCursorPos)(LPPOINT);
  BOOL(WINAPI* setForegroundWindow)(HWND);
  BOOL(WINAPI* trackPopupMenu)(HMENU, UINT, int, int, int, HWND, const RECT*);
  BOOL(WINAPI* postMessage)(HWND, UINT, WPARAM, LPARAM);
};
extern ContextMenuCalls MenuCalls;

// Sets CLOCK_TIMER_ID to fire just after the next whole second of the wall clock. Called at every
// tick, so the wait is always measured afresh and a second is never skipped or shown twice.
void ArmClockTimer(HWND window);

// Centres the window on the primary screen, keeping its size: at start, and after a display change
// that leaves it on no monitor.
void CentreClockWindow(HWND window);

// True when a display change has left the window wholly off every monitor.
bool OffEveryMonitor(HWND window);

// The window's size in pixels, which is the dial's on every monitor, whatever its scale.
SIZE ClockWindowSize(HWND window);

// Moves the window to the top-left corner of the rectangle the system suggests after a change of
// scale, keeping its size.
void TakeSuggestedPosition(HWND window, const RECT& suggested);

// The whole run from the entry point: 0 after a normal end, -1 when no skin loads.
int RunClock(HINSTANCE instance);
