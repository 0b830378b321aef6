#include "app/LoadSkin.h"
#include "app/Shell.h"
#include "app/win32/ClockShell.h"

#include "face/DrawClock.h"
#include "skin/CurrentSkin.h"

#include <ctime>
#include <cwchar>
#include <utility>

HINSTANCE AppInstance = nullptr;
HMENU ClockMenu = nullptr;
NOTIFYICONDATAW TrayIconData = {};
ContextMenuCalls MenuCalls = {GetCursorPos, SetForegroundWindow, TrackPopupMenu, PostMessageW};

namespace {

// Set while an Escape pressed on the clock is down. Only that key's release ends the program:
// the Escape that closes the context menu goes down in the menu, and its release then comes to
// the clock, which the menu made the foreground window.
bool EscapeDown = false;

// The shell broadcasts this when it starts again (after a crash of the taskbar, say); icons it
// knew are gone then and must be added anew.
UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// The balloon told the user once at start; a restarted shell gets the icon without it.
void ReAddTrayIcon() {
  NOTIFYICONDATAW again = TrayIconData;
  again.uFlags &= ~static_cast<UINT>(NIF_INFO);
  Shell_NotifyIconW(NIM_ADD, &again);
}

void CopyText(wchar_t* field, std::size_t capacity, const wchar_t* text) {
  std::wcsncpy(field, text, capacity);
  field[capacity - 1] = L'\0';
}

void RunExitSequence() {
  Shell_NotifyIconW(NIM_DELETE, &TrayIconData);
  ReleaseSkinImages();
  PostQuitMessage(0);
}

// A menu opened from a notification icon closes on a click elsewhere only when its owner is the
// foreground window, and opens again the next time only once the owner has had a message after
// it closed.
void ShowContextMenu(HWND window) {
  POINT cursor{};
  MenuCalls.getCursorPos(&cursor);
  MenuCalls.setForegroundWindow(window);
  MenuCalls.trackPopupMenu(ClockMenu, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, cursor.x,
                           cursor.y, 0, window, nullptr);
  MenuCalls.postMessage(window, WM_NULL, 0, 0);
}

void HandleCommand(WPARAM wParam) {
  if (HIWORD(wParam) != 0) return;
  if (DispatchCommand(SkinCommandTable, LOWORD(wParam), LoadSkin) == CommandOutcome::EXIT) {
    RunExitSequence();
  }
}

// Each tick, and at once when the clock jumps or the machine wakes: the wait for the next tick
// is always measured afresh from the wall clock.
void RedrawNow(HWND window) {
  DrawClock();
  ArmClockTimer(window);
}

}  // namespace

void AddTrayIcon(HWND window) {
  TrayIconData = {};
  TrayIconData.cbSize = TRAY_RECORD_SIZE;
  TrayIconData.hWnd = window;
  TrayIconData.uID = TRAY_ICON_ID;
  TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
  TrayIconData.uCallbackMessage = WM_TRAY_NOTIFY;
  TrayIconData.hIcon = LoadIconW(AppInstance, MAKEINTRESOURCEW(ICON_RESOURCE));
  CopyText(TrayIconData.szTip, ARRAYSIZE(TrayIconData.szTip), TRAY_TIP);
  CopyText(TrayIconData.szInfo, ARRAYSIZE(TrayIconData.szInfo), BALLOON_TEXT);
  TrayIconData.uTimeout = 0;
  CopyText(TrayIconData.szInfoTitle, ARRAYSIZE(TrayIconData.szInfoTitle), BALLOON_TITLE);
  TrayIconData.dwInfoFlags = NIIF_INFO;
  Shell_NotifyIconW(NIM_ADD, &TrayIconData);
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      AddTrayIcon(window);
      return 0;
    case WM_DESTROY:
      RunExitSequence();
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) EscapeDown = true;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYUP:
      if (wParam == VK_ESCAPE && std::exchange(EscapeDown, false)) RunExitSequence();
      return 0;
    case WM_COMMAND:
      HandleCommand(wParam);
      return 0;
    case WM_TIMER:
      RedrawNow(window);
      return 0;
    case WM_LBUTTONDOWN:
      SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 2);
      return 0;
    case WM_TRAY_NOTIFY:
      if (LOWORD(lParam) == WM_LBUTTONUP || LOWORD(lParam) == WM_RBUTTONUP) {
        ShowContextMenu(window);
      }
      return 0;
    case WM_TIMECHANGE:
      // The C library reads the time zone once; a change of zone comes as this message too.
      _tzset();
      RedrawNow(window);
      return 0;
    case WM_DISPLAYCHANGE:
      // A monitor unplugged or a smaller resolution: a clock left wholly out of sight comes back.
      if (OffEveryMonitor(window)) CentreClockWindow(window);
      return 0;
    case WM_GETDPISCALEDSIZE:
      // Nothing is scaled: on a monitor of any scale the window keeps the dial's size in pixels,
      // and the position the system then suggests is worked out for that size.
      *reinterpret_cast<SIZE*>(lParam) = ClockWindowSize(window);
      return TRUE;
    case WM_DPICHANGED:
      TakeSuggestedPosition(window, *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMEAUTOMATIC) RedrawNow(window);
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      if (message == TaskbarCreatedMessage() && message != 0) {
        ReAddTrayIcon();
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
