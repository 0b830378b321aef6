// The window procedure driven through a real window of its own class, and the tray record.

#include "app/win32/ClockShell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A window whose procedure is the clock's; no skin is loaded, so ticks draw nothing.
class ClockWindowProc : public ::testing::Test {
 protected:
  void SetUp() override {
    AppInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = AppInstance;
    windowClass.lpszClassName = L"WndProcTestCls";
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"WndProcTestCls", nullptr, 0, 0, 0, 100, 100,
                              nullptr, nullptr, AppInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    SkinCommandTable = {{5121, L"NoSuchSkinA"}, {5122, L"NoSuchSkinB"}};
    DrainQuit();
  }
  void TearDown() override {
    // Destruction runs the exit sequence, whose quit request must not leak into the next test.
    DestroyWindow(window_);
    DrainQuit();
    UnregisterClassW(L"WndProcTestCls", AppInstance);
    SkinCommandTable.clear();
  }

  // The code of a posted quit request, or -1 when none is queued.
  static int TakeQuit() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    }
    return -1;
  }
  static void DrainQuit() { TakeQuit(); }

  HWND window_ = nullptr;
};

TEST_F(ClockWindowProc, CommandsWithANonZeroHighWordDoNothing) {
  for (const WORD id : {WORD{5121}, WORD{5123}, WORD{5124}, WORD{0}}) {
    EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, 1), 0), 0);
    EXPECT_EQ(TakeQuit(), -1) << id;
  }
}

TEST_F(ClockWindowProc, IdentifiersNotInTheTableEndWithCodeZero) {
  // The break entry's, the exit entry's and any other.
  for (const WORD id : {WORD{5123}, WORD{5124}, WORD{1}, WORD{65535}}) {
    EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0), 0);
    EXPECT_EQ(TakeQuit(), 0) << id;
  }
}

TEST_F(ClockWindowProc, ASkinThatFailsToLoadKeepsTheProgramRunning) {
  EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(5121, 0), 0), 0);
  EXPECT_EQ(TakeQuit(), -1);
}

TEST_F(ClockWindowProc, EscapeReleasedEndsOtherKeysDoNot) {
  EXPECT_EQ(SendMessageW(window_, WM_KEYUP, 'A', 0), 0);
  EXPECT_EQ(SendMessageW(window_, WM_KEYUP, VK_RETURN, 0), 0);
  EXPECT_EQ(TakeQuit(), -1);
  EXPECT_EQ(SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0), 0);
  EXPECT_EQ(TakeQuit(), 0);
}

TEST_F(ClockWindowProc, EveryTickReArmsTheClockTimerForTheNextSecond) {
  // A foreign timer id is handled like the clock's, and the clock's own timer comes back.
  EXPECT_EQ(SendMessageW(window_, WM_TIMER, 7, 0), 0);
  const DWORD start = GetTickCount();
  bool ticked = false;
  MSG message;
  while (!ticked && GetTickCount() - start < 3000) {
    if (PeekMessageW(&message, window_, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      ticked = message.wParam == CLOCK_TIMER_ID;
    } else {
      Sleep(10);
    }
  }
  EXPECT_TRUE(ticked);
  KillTimer(window_, CLOCK_TIMER_ID);
}

TEST_F(ClockWindowProc, TrayRecordIsFilledAtCreation) {
  EXPECT_EQ(TrayIconData.cbSize, TRAY_RECORD_SIZE);
  EXPECT_EQ(TRAY_RECORD_SIZE, offsetof(NOTIFYICONDATAW, dwInfoFlags) + sizeof(DWORD));
  EXPECT_EQ(TrayIconData.hWnd, window_);
  EXPECT_EQ(TrayIconData.uID, 101u);
  EXPECT_EQ(TrayIconData.uFlags, 0x17u);
  EXPECT_EQ(TrayIconData.uCallbackMessage, 0x8044u);
  EXPECT_EQ(std::wstring(TrayIconData.szTip), L"Clock");
  EXPECT_EQ(std::wstring(TrayIconData.szInfo), L"Use the context menu to switch skin");
  EXPECT_EQ(std::wstring(TrayIconData.szInfoTitle), L"The clock program is running");
  EXPECT_EQ(TrayIconData.uTimeout, 0u);
  EXPECT_EQ(TrayIconData.dwState, 0u);
  EXPECT_EQ(TrayIconData.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
}

TEST_F(ClockWindowProc, OtherTrayEventsAndMessagesAreLeftAlone) {
  // Mouse moves and presses over the icon open nothing and end nothing.
  for (const LPARAM event : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK}) {
    EXPECT_EQ(SendMessageW(window_, WM_TRAY_NOTIFY, 101, event), 0);
  }
  EXPECT_EQ(TakeQuit(), -1);
  // Not handled: the default procedure answers, as for WM_NCHITTEST over the client area.
  EXPECT_EQ(SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(10, 10)),
            DefWindowProcW(window_, WM_NCHITTEST, 0, MAKELPARAM(10, 10)));
}

TEST_F(ClockWindowProc, RepeatedExitSequencesAreHarmless) {
  SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0);
  SendMessageW(window_, WM_COMMAND, MAKEWPARAM(5124, 0), 0);
  EXPECT_EQ(TakeQuit(), 0);
  EXPECT_EQ(TakeQuit(), -1);
}

}  // namespace

namespace {

TEST_F(ClockWindowProc, TaskbarCreatedAddsTheIconAgain) {
  NOTIFYICONDATAW probe = TrayIconData;
  probe.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe)) << "no notification area to test against";
  // As after a restart of the shell: the icon is gone, then the broadcast comes.
  Shell_NotifyIconW(NIM_DELETE, &TrayIconData);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &probe));
  EXPECT_EQ(SendMessageW(window_, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0), 0);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe));
}

}  // namespace
