// The preview on Windows: a layered window drawn as the clock's is (DrawClock, the clock's timer
// and placement), and a change notification on the skin folder and everything under it.

#include "../Preview.h"

#include "../SkinTool.h"
#include "../ToolPlatform.h"
#include "app/win32/ClockShell.h"
#include "platform/win32/ClockWindowWin32.h"
#include "platform/win32/Guards.h"

#include <utility>

namespace tool {

namespace {

const wchar_t CLASS_NAME[] = L"SkinPreviewCls";
constexpr UINT_PTR RELOAD_TIMER_ID = CLOCK_TIMER_ID + 1;

// The preview's own clock object, handed to its window as the creation data.
struct PreviewClock {
  explicit PreviewClock(PreviewSession& s) : session(s) {}
  // CurrentSkin and the preview window.
  Clock clock;
  PreviewSession& session;
  // Set while an Escape pressed on the preview is down; its release ends the preview.
  bool escapeDown = false;
};

LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* const preview = reinterpret_cast<PreviewClock*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (preview == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      if (wParam == RELOAD_TIMER_ID) {
        KillTimer(window, RELOAD_TIMER_ID);
        if (preview->session.Reload(preview->clock)) CentreClockWindow(window);
      } else {
        preview->clock.Draw();
        ArmClockTimer(window);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) preview->escapeDown = true;
      return 0;
    case WM_KEYUP:
      if (wParam == VK_ESCAPE && std::exchange(preview->escapeDown, false)) DestroyWindow(window);
      return 0;
    case WM_LBUTTONDOWN:
      DragClockWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Closes the change notification it holds.
class ChangeWatch {
 public:
  explicit ChangeWatch(const std::wstring& folder)
      : handle_(FindFirstChangeNotificationW(
            folder.c_str(), TRUE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) {}
  ~ChangeWatch() {
    if (Watching()) FindCloseChangeNotification(handle_);
  }
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  bool Watching() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The message loop, woken also by a change in the folder: the first change of a burst sets the
// reload timer going. The quit message's code when the window has gone.
int RunLoop(HWND window, const ChangeWatch& watch) {
  for (;;) {
    const HANDLE change = watch.Get();
    const DWORD count = watch.Watching() ? 1 : 0;
    const DWORD woken = MsgWaitForMultipleObjects(count, &change, FALSE, INFINITE, QS_ALLINPUT);
    if (count == 1 && woken == WAIT_OBJECT_0) {
      FindNextChangeNotification(change);
      SetTimer(window, RELOAD_TIMER_ID, RELOAD_DELAY_MS, nullptr);
      continue;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace

int RunPreview(PreviewSession& session) {
  // First, so that its images go after the window's timer and class.
  PreviewClock preview(session);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = PreviewProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = CLASS_NAME;
  const platform::RegisteredClass previewClass(windowClass);
  // Layered and on top as the clock is; in the taskbar, unlike the clock, so it is found again.
  const std::wstring title = L"skinclock-skin preview: " + session.Folder();
  const HWND window =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST, CLASS_NAME, title.c_str(), WS_POPUP, 0, 0, 100,
                      100, nullptr, nullptr, windowClass.hInstance, &preview);
  if (window == nullptr) {
    PrintErrorLine(L"skinclock-skin: the preview window could not be made");
    return EXIT_REFUSED;
  }
  preview.clock.window = platform::WindowOf(window);
  const platform::TimerScope timer(window, CLOCK_TIMER_ID);
  // The folder and all below it; a file the settings name elsewhere (../) goes unwatched.
  const ChangeWatch watch(session.FolderPath());

  session.Reload(preview.clock);
  ShowClockWindow(preview.clock);
  SetForegroundWindow(window);
  const int status = RunLoop(window, watch);
  ReleaseSkinImages(preview.clock.CurrentSkin);
  return status;
}

}  // namespace tool
