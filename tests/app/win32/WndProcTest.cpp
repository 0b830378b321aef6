// The window procedure driven through a real window of its own class, and the tray record.

#include "app/win32/ClockShell.h"

#include "face/TimeSample.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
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

  // Milliseconds past the wall clock's whole second.
  static int PastTheSecond() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<int>(ms % 1000);
  }

  // Sends the message some 600 ms past a whole second, with no clock timer pending, and checks
  // that the clock's timer then fires just past the next whole second: a timer armed for a fixed
  // second would come 600 ms past the one after.
  void ExpectTimerArmedForTheNextSecond(const char* what, UINT message, WPARAM wParam) {
    KillTimer(window_, CLOCK_TIMER_ID);
    while (PastTheSecond() < 600 || PastTheSecond() > 650) Sleep(1);
    const DWORD sent = GetTickCount();
    SendMessageW(window_, message, wParam, 0);
    MSG fired;
    while (!PeekMessageW(&fired, window_, WM_TIMER, WM_TIMER, PM_REMOVE) ||
           fired.wParam != CLOCK_TIMER_ID) {
      if (GetTickCount() - sent > 3000) {
        ADD_FAILURE() << what << ": the clock's timer did not fire";
        return;
      }
      Sleep(1);
    }
    const int phase = PastTheSecond();
    // Loose enough for a loaded machine, tight enough that a whole-second timer fails.
    EXPECT_LT(phase, 450) << what << ": fired " << phase << " ms past the second";
    EXPECT_LT(GetTickCount() - sent, 900u) << what;
    KillTimer(window_, CLOCK_TIMER_ID);
  }

  POINT TopLeft() const {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return {rect.left, rect.top};
  }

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
  ExpectTimerArmedForTheNextSecond("the clock's tick", WM_TIMER, CLOCK_TIMER_ID);
  // A foreign timer id is handled like the clock's.
  ExpectTimerArmedForTheNextSecond("another timer's tick", WM_TIMER, 7);
}

// As when a tick was lost to sleep or the clock jumped past it.
TEST_F(ClockWindowProc, TimeChangesAndResumeRedrawAndArmTheTimerAfresh) {
  ExpectTimerArmedForTheNextSecond("time change", WM_TIMECHANGE, 0);
  ExpectTimerArmedForTheNextSecond("resume", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
}

TEST_F(ClockWindowProc, ATimeChangeTakesUpANewTimeZone) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  // The local hour, checked against the UTC hour the zone implies.
  const auto hourIn = [this](const char* zone, int hoursWest) {
    _putenv_s("TZ", zone);
    SendMessageW(window_, WM_TIMECHANGE, 0, 0);
    const std::time_t now = std::time(nullptr);
    const TimeSample sample = SampleTime();
    const int expected = ((std::gmtime(&now)->tm_hour - hoursWest) % 24 + 24) % 24;
    EXPECT_EQ(sample.Hour(), expected) << zone;
  };
  hourIn("AAA3", 3);
  hourIn("BBB-5", -5);
  hourIn("UTC0", 0);
  _putenv_s("TZ", before.c_str());
  SendMessageW(window_, WM_TIMECHANGE, 0, 0);
  KillTimer(window_, CLOCK_TIMER_ID);
}

TEST_F(ClockWindowProc, ADisplayChangeBringsBackOnlyAClockOffEveryMonitor) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT rect{};
  GetWindowRect(window_, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const POINT centred{(screenWidth - width) / 2, (screenHeight - height) / 2};
  const struct {
    const char* what;
    POINT at;
    POINT after;
  } cases[] = {
      {"far off to the lower right", {5000, 5000}, centred},
      {"just past the left edge", {-width, 10}, centred},
      {"just below the bottom", {10, screenHeight}, centred},
      {"a column of pixels still on the right edge", {screenWidth - 1, 10},
       {screenWidth - 1, 10}},
      {"partly above the top", {30, 1 - height}, {30, 1 - height}},
  };
  for (const auto& c : cases) {
    SetWindowPos(window_, nullptr, c.at.x, c.at.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(TopLeft().x, c.at.x) << c.what;
    EXPECT_EQ(SendMessageW(window_, WM_DISPLAYCHANGE, 32, MAKELPARAM(screenWidth, screenHeight)),
              0);
    const POINT now = TopLeft();
    EXPECT_EQ(now.x, c.after.x) << c.what;
    EXPECT_EQ(now.y, c.after.y) << c.what;
  }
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
