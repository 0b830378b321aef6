#pragma once
// The window-system calls through which the Windows shell changes its notification icon and opens
// its context menu, gathered in one table: the system's own in the clock. A test stands in for
// them through the shell's friend ShellCallsSeam, to see what they were handed and in what order.

#include <windows.h>
#include <shellapi.h>

struct ShellCalls {
  BOOL(WINAPI* notifyIcon)(DWORD, PNOTIFYICONDATAW) = Shell_NotifyIconW;
  BOOL(WINAPI* getCursorPos)(LPPOINT) = GetCursorPos;
  BOOL(WINAPI* setForegroundWindow)(HWND) = SetForegroundWindow;
  BOOL(WINAPI* trackPopupMenu)(HMENU, UINT, int, int, int, HWND, const RECT*) = TrackPopupMenu;
  BOOL(WINAPI* postMessage)(HWND, UINT, WPARAM, LPARAM) = PostMessageW;
};
