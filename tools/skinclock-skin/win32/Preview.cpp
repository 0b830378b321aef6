// The preview on Windows: a layered window drawn as the clock's is (DrawClock, the clock's timer
// and placement), and a change notification on the skin folder and everything under it.

#include "../Preview.h"

#include "../SkinTool.h"
#include "../ToolPlatform.h"
#include "app/EscapeKey.h"
#include "app/win32/ClockPlacement.h"
#include "app/win32/EscapeMessages.h"
#include "app/win32/SecondTicker.h"
#include "platform/win32/Guards.h"
#include "platform/win32/LayeredWindow.h"

#include <memory>
#include <optional>

namespace tool {

namespace {

const wchar_t CLASS_NAME[] = L"SkinPreviewCls";
constexpr UINT_PTR RELOAD_TIMER_ID = CLOCK_TIMER_ID + 1;

// The preview's own clock object, handed to its window as the creation data. The window's kept
// face goes before the clock's images, and both while GDI+ runs.
struct PreviewClock {
  explicit PreviewClock(PreviewSession& s) : session(s) {}
  // CurrentSkin and the preview window.
  Clock clock;
  std::optional<platform::LayeredWindow> window;
  SecondTicker ticker{clock};
  PreviewSession& session;
  EscapeKey escape;
};

LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* const preview = reinterpret_cast<PreviewClock*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (preview == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (EscapeEnds(preview->escape, message, wParam)) {
    DestroyWindow(window);
    return 0;
  }
  switch (message) {
    case WM_TIMER:
      if (wParam == RELOAD_TIMER_ID) {
        KillTimer(window, RELOAD_TIMER_ID);
        if (preview->session.Reload(preview->clock)) CentreClockWindow(window);
      } else if (wParam == CLOCK_TIMER_ID) {
        preview->ticker.TimerCame();
      } else {
        preview->ticker.Tick(false);
      }
      return 0;
    case WM_ENTERSIZEMOVE:
      preview->ticker.EnterModal();
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_EXITSIZEMOVE:
      preview->ticker.LeaveModal();
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP: return 0;
    case WM_LBUTTONDOWN: DragClockWindow(window); return 0;
    case WM_GETMINMAXINFO:
      platform::AllowFaceSizedWindow(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

struct ChangeWatchTraits : platform::Uncounted {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { FindCloseChangeNotification(handle); }
};

// A change notification on a folder, closed when it goes.
class ChangeWatch {
 public:
  ChangeWatch(const std::wstring& folder, BOOL subtree, DWORD changes)
      : handle_(FindFirstChangeNotificationW(folder.c_str(), subtree, changes)) {}

  bool Watching() const { return static_cast<bool>(handle_); }
  HANDLE Get() const { return handle_.Get(); }

 private:
  platform::UniqueHandle<ChangeWatchTraits> handle_;
};

// What the preview waits on besides its messages: the skin's folder and all below it while it is
// there, and the names in the folder above it, which show the skin's folder deleted, renamed
// away or made again. The folder's own watch is set again only after such a change, so that no
// change inside it falls between two watches.
class FolderWatches {
 public:
  explicit FolderWatches(const PreviewSession& session)
      : session_(session), parent_(session.ParentPath(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME) {
    WatchFolder();
  }

  // After a reading that followed a change above: the folder's watch set for the folder there
  // now. True when the folder came or went meanwhile, so that another reading is due.
  bool RenewAfterAReading() {
    if (session_.Readings() == readings_ || !folderMayHaveChanged_) return false;
    WatchFolder();
    return session_.MayChangeReading(session_.ParentPath());
  }
  // The handles to wait on, the folder's first; `count` of them.
  const HANDLE* Handles(DWORD* count) {
    *count = 0;
    if (own_ && own_->Watching()) handles_[(*count)++] = own_->Get();
    if (parent_.Watching()) handles_[(*count)++] = parent_.Get();
    return handles_;
  }
  // A change of names above the folder may have made it come or go, or put another in its
  // place: its own watch is set again after the reading that follows.
  void Saw(HANDLE signalled) {
    if (signalled != parent_.Get()) return;
    folderMayHaveChanged_ = true;
    readings_ = session_.Readings();
  }

 private:
  void WatchFolder() {
    own_.reset();
    if (IsFolder(session_.FolderPath())) {
      own_ = std::make_unique<ChangeWatch>(
          session_.FolderPath(), TRUE,
          FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
              FILE_NOTIFY_CHANGE_LAST_WRITE);
    }
    folderMayHaveChanged_ = false;
    readings_ = session_.Readings();
  }

  const PreviewSession& session_;
  std::unique_ptr<ChangeWatch> own_;
  ChangeWatch parent_;
  HANDLE handles_[2] = {};
  int readings_ = 0;
  bool folderMayHaveChanged_ = false;
};

// The message loop, woken also by the tick and by a change the watches see: the first change of a
// burst sets the reload timer going. The quit message's code when the window has gone.
int RunLoop(HWND window, PreviewClock& preview, FolderWatches& watches) {
  for (;;) {
    HANDLE handles[3] = {};
    DWORD count = 0;
    if (const HANDLE timer = preview.ticker.Waitable()) handles[count++] = timer;
    const DWORD watched = count;
    DWORD watchCount = 0;
    const HANDLE* watching = watches.Handles(&watchCount);
    for (DWORD i = 0; i < watchCount; ++i) handles[count++] = watching[i];
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (watched == 1 && woken == WAIT_OBJECT_0) {
      preview.ticker.TimerCame();
    } else if (woken >= WAIT_OBJECT_0 + watched && woken < WAIT_OBJECT_0 + count) {
      const HANDLE signalled = handles[woken - WAIT_OBJECT_0];
      FindNextChangeNotification(signalled);
      watches.Saw(signalled);
      SetTimer(window, RELOAD_TIMER_ID, RELOAD_DELAY_MS, nullptr);
      continue;
    }
    int code = 0;
    if (!DispatchQueued(&code)) return code;
    if (watches.RenewAfterAReading()) SetTimer(window, RELOAD_TIMER_ID, RELOAD_DELAY_MS, nullptr);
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
  preview.window.emplace(window);
  preview.clock.window = &*preview.window;
  const platform::TimerScope timer(window, CLOCK_TIMER_ID);
  session.Reload(preview.clock);
  // The folder and all below it, and the folder above; a file the settings name elsewhere (../)
  // goes unwatched.
  FolderWatches watches(session);
  ShowClockWindow(window, preview.ticker);
  SetForegroundWindow(window);
  const int status = RunLoop(window, preview, watches);
  ReleaseSkinImages(preview.clock.CurrentSkin);
  return status;
}

}  // namespace tool
