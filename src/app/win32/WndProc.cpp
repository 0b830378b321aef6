#include "app/LoadSkin.h"
#include "app/Shell.h"
#include "app/win32/ClockShell.h"

#include "platform/Console.h"
#include "platform/win32/ClockWindowWin32.h"

#include <ctime>
#include <cwchar>
#include <utility>

namespace {

ClockShell* ShellOf(HWND window) {
  return reinterpret_cast<ClockShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The shell broadcasts this when it starts again (after a crash of the taskbar, say); icons it
// knew are gone then and must be added anew.
UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// The balloon told the user once at start; a restarted shell gets the icon without it.
void ReAddTrayIcon(const ClockShell& shell) {
  NOTIFYICONDATAW again = shell.TrayIconData;
  again.uFlags &= ~static_cast<UINT>(NIF_INFO);
  shell.Calls().notifyIcon(NIM_ADD, &again);
}

void CopyText(wchar_t* field, std::size_t capacity, const wchar_t* text) {
  std::wcsncpy(field, text, capacity);
  field[capacity - 1] = L'\0';
}

// The icon's balloon, once, with the warning sign, and standard error when it was redirected; with
// no tray there is nowhere else a program without a console may say it, and the skin in use
// stays either way.
void ShowRefusal(const ClockShell& shell, const std::wstring& text) {
  platform::WriteStandardError(L"skinclock: " + std::wstring(REFUSED_TITLE) + L": " + text);
  NOTIFYICONDATAW balloon = shell.TrayIconData;
  balloon.uFlags = NIF_INFO;
  CopyText(balloon.szInfoTitle, ARRAYSIZE(balloon.szInfoTitle), REFUSED_TITLE);
  CopyText(balloon.szInfo, ARRAYSIZE(balloon.szInfo), text.c_str());
  balloon.dwInfoFlags = NIIF_WARNING;
  shell.Calls().notifyIcon(NIM_MODIFY, &balloon);
}

void RunExitSequence(ClockShell& shell) {
  shell.Calls().notifyIcon(NIM_DELETE, &shell.TrayIconData);
  ReleaseSkinImages(shell.clock.CurrentSkin);
  PostQuitMessage(0);
}

// A menu opened from a notification icon closes on a click elsewhere only when its owner is the
// foreground window, and opens again the next time only once the owner has had a message after
// it closed.
void ShowContextMenu(const ClockShell& shell, HWND window) {
  const ShellCalls& calls = shell.Calls();
  POINT cursor{};
  calls.getCursorPos(&cursor);
  calls.setForegroundWindow(window);
  calls.trackPopupMenu(shell.ClockMenu, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, cursor.x,
                       cursor.y, 0, window, nullptr);
  calls.postMessage(window, WM_NULL, 0, 0);
}

void HandleCommand(ClockShell& shell, WPARAM wParam) {
  if (HIWORD(wParam) != 0) return;
  SkinCheck refusal;
  std::wstring chosen;
  const SkinLoader load = [&](const std::wstring& name) {
    chosen = name;
    return LoadSkin(shell.clock, name, &refusal);
  };
  switch (DispatchCommand(shell.SkinCommandTable, LOWORD(wParam), load)) {
    case CommandOutcome::EXIT: RunExitSequence(shell); break;
    case CommandOutcome::SKIN_LOADED: MarkSkinInUse(shell, LOWORD(wParam)); break;
    case CommandOutcome::SKIN_REFUSED: ShowRefusal(shell, RefusedSkinText(chosen, refusal)); break;
  }
}

// At once when the clock jumps or the machine wakes: the wait for the next tick is measured afresh
// from the wall clock.
void RedrawNow(ClockShell& shell) { shell.ticker.Tick(shell.clock, true); }

}  // namespace

ClockShell::~ClockShell() {
  const HWND window = platform::HandleOf(clock.window);
  if (window != nullptr && IsWindow(window)) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  ReleaseSkinImages(clock.CurrentSkin);
}

void AppendCatalogue(HMENU menu, const SkinCatalogue& catalogue) {
  HMENU list = menu;
  for (const MenuEntry& entry : catalogue.entries) {
    const auto identifier = static_cast<UINT_PTR>(entry.identifier);
    switch (entry.kind) {
      case MenuEntryKind::LIST:
        // Destroyed with the menu it is appended to.
        list = CreatePopupMenu();
        if (list == nullptr) {
          list = menu;
        } else {
          AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(list),
                      entry.text.c_str());
        }
        break;
      case MenuEntryKind::SKIN: AppendMenuW(list, MF_STRING, identifier, entry.text.c_str()); break;
      case MenuEntryKind::BREAK: AppendMenuW(menu, MF_MENUBARBREAK, identifier, nullptr); break;
      case MenuEntryKind::EXIT: AppendMenuW(menu, MF_STRING, identifier, entry.text.c_str()); break;
    }
  }
}

namespace {

HMENU ListOf(HMENU menu, const SkinEntryPlace& place) {
  return place.inList ? GetSubMenu(menu, static_cast<int>(place.list)) : menu;
}

}  // namespace

void MarkSkinInUse(ClockShell& shell, std::int32_t identifier) {
  if (shell.ClockMenu == nullptr || shell.SkinCommandTable.empty()) return;
  const std::size_t skins = shell.SkinCommandTable.size();
  // A radio group lies within one menu: the list that held the mark gives it up. By position, as
  // a search by identifier would make a long list cost its square.
  if (shell.markedSkin != 0 && shell.markedSkin != identifier) {
    const SkinEntryPlace before = PlaceOfSkinEntry(shell.markedSkin, skins);
    CheckMenuItem(ListOf(shell.ClockMenu, before), static_cast<UINT>(before.position),
                  MF_BYPOSITION | MF_UNCHECKED);
  }
  const SkinEntryPlace place = PlaceOfSkinEntry(identifier, skins);
  CheckMenuRadioItem(ListOf(shell.ClockMenu, place), 0, static_cast<UINT>(place.count - 1),
                     static_cast<UINT>(place.position), MF_BYPOSITION);
  shell.markedSkin = identifier;
}

void AddTrayIcon(ClockShell& shell, HWND window) {
  NOTIFYICONDATAW& icon = shell.TrayIconData;
  icon = {};
  icon.cbSize = TRAY_RECORD_SIZE;
  icon.hWnd = window;
  icon.uID = TRAY_ICON_ID;
  icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
  icon.uCallbackMessage = WM_TRAY_NOTIFY;
  icon.hIcon = LoadIconW(shell.AppInstance, MAKEINTRESOURCEW(ICON_RESOURCE));
  CopyText(icon.szTip, ARRAYSIZE(icon.szTip), TRAY_TIP);
  CopyText(icon.szInfo, ARRAYSIZE(icon.szInfo), BALLOON_TEXT);
  icon.uTimeout = 0;
  CopyText(icon.szInfoTitle, ARRAYSIZE(icon.szInfoTitle), BALLOON_TITLE);
  icon.dwInfoFlags = NIIF_INFO;
  shell.Calls().notifyIcon(NIM_ADD, &icon);
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The first message a window gets that carries its creation data.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  ClockShell* const shell = ShellOf(window);
  if (shell == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: AddTrayIcon(*shell, window); return 0;
    case WM_DESTROY: RunExitSequence(*shell); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) shell->escapeDown = true;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYUP:
      if (wParam == VK_ESCAPE && std::exchange(shell->escapeDown, false)) {
        RunExitSequence(*shell);
      }
      return 0;
    case WM_ENTERMENULOOP: shell->ticker.EnterModal(window); [[fallthrough]];
    case WM_KILLFOCUS:
      // A press whose release goes elsewhere (another window, the menu) is no longer ours.
      shell->escapeDown = false;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ENTERSIZEMOVE:
      // The move's loop, like the menu's, waits for no timer of ours but dispatches WM_TIMER.
      shell->ticker.EnterModal(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
      shell->ticker.LeaveModal(shell->clock);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_COMMAND: HandleCommand(*shell, wParam); return 0;
    case WM_TIMER: shell->ticker.Tick(shell->clock, false); return 0;
    case WM_LBUTTONDOWN: DragClockWindow(window); return 0;
    case WM_TRAY_NOTIFY:
      if (LOWORD(lParam) == WM_LBUTTONUP || LOWORD(lParam) == WM_RBUTTONUP) {
        ShowContextMenu(*shell, window);
      }
      return 0;
    case WM_TIMECHANGE:
      // The C library reads the time zone once; a change of zone comes as this message too.
      _tzset();
      RedrawNow(*shell);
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
    case WM_GETMINMAXINFO:
      platform::AllowFaceSizedWindow(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMEAUTOMATIC) RedrawNow(*shell);
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      if (message == TaskbarCreatedMessage() && message != 0) {
        ReAddTrayIcon(*shell);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
