#include "app/win32/WndProc.h"

#include "app/LoadSkin.h"
#include "app/Shell.h"
#include "app/win32/ClockPlacement.h"
#include "app/win32/ClockShell.h"
#include "app/win32/EscapeMessages.h"
#include "platform/Files.h"
#include "platform/win32/LayeredWindow.h"
#include "skin/SkinFolder.h"

#include <ctime>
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

void RunExitSequence(ClockShell& shell) {
  shell.Calls().notifyIcon(NIM_DELETE, &shell.TrayIconData);
  ReleaseSkinImages(shell.clock.CurrentSkin);
  PostQuitMessage(0);
}

// The skins as they are now, listed at each opening rather than watched: nothing is spent while
// the menu stays shut. A menu opened from a notification icon closes on a click elsewhere only
// when its owner is the foreground window, and opens again the next time only once the owner has
// had a message after it closed.
void ShowContextMenu(ClockShell& shell, HWND window) {
  if (!shell.menuOpen) ListSkinsAgain(shell, SkinNames(platform::ListFolder(SkinsFolder())));
  const ShellCalls& calls = shell.Calls();
  POINT cursor{};
  calls.getCursorPos(&cursor);
  calls.setForegroundWindow(window);
  const bool nested = std::exchange(shell.menuOpen, true);
  calls.trackPopupMenu(shell.ClockMenu, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, cursor.x,
                       cursor.y, 0, window, nullptr);
  shell.menuOpen = nested;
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
  switch (DispatchCommand(shell.catalogue.commands, LOWORD(wParam), load)) {
    case CommandOutcome::EXIT: RunExitSequence(shell); break;
    case CommandOutcome::SKIN_LOADED:
      shell.catalogue.inUse = LOWORD(wParam);
      MarkSkinInUse(shell, LOWORD(wParam));
      break;
    case CommandOutcome::SKIN_REFUSED: ShowRefusal(shell, RefusedSkinText(chosen, refusal)); break;
  }
}

// At once when the clock jumps or the machine wakes: the wait for the next tick is measured afresh
// from the wall clock.
void RedrawNow(ClockShell& shell) { shell.ticker.Tick(true); }

}  // namespace

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The first message a window gets that carries its creation data.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  ClockShell* const shell = ShellOf(window);
  if (shell == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (EscapeEnds(shell->escape, message, wParam)) {
    RunExitSequence(*shell);
    return 0;
  }
  switch (message) {
    case WM_CREATE: AddTrayIcon(*shell, window); return 0;
    case WM_DESTROY: RunExitSequence(*shell); return 0;
    case WM_KEYUP: return 0;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
      // The menu's and the move's loops wait for no timer of ours but dispatch WM_TIMER.
      shell->ticker.EnterModal();
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
      shell->ticker.LeaveModal();
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_COMMAND: HandleCommand(*shell, wParam); return 0;
    case WM_TIMER:
      // Every timer ticks; the clock's own is landed on the second it was set for.
      if (wParam == CLOCK_TIMER_ID) {
        shell->ticker.TimerCame();
      } else {
        shell->ticker.Tick(false);
      }
      return 0;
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
