// The window procedure driven through a real window of its own class, and the tray record.

#include "app/win32/WndProc.h"

#include "app/win32/ClockShell.h"
#include "face/TimeSample.h"
#include "platform/WallClock.h"
#include "raster/ImageCheck.h"
#include "ShellCallsSeam.h"
#include "SkinFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

// A window whose procedure is the clock's, with a clock object of its own; no skin is loaded, so
// ticks draw nothing.
class ClockWindowProc : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_.AppInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = shell_.AppInstance;
    windowClass.lpszClassName = L"WndProcTestCls";
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"WndProcTestCls", nullptr, 0, 0, 0, 100, 100,
                              nullptr, nullptr, shell_.AppInstance, &shell_);
    ASSERT_NE(window_, nullptr);
    shell_.TakeWindow(window_);
    shell_.ticker.Start(window_);
    shell_.catalogue = BuildCatalogue({{L"NoSuchSkinA", true}, {L"NoSuchSkinB", true}},
                                      [](const std::wstring&) { return false; });
    DrainQuit();
  }
  void TearDown() override {
    // Destruction runs the exit sequence, whose quit request must not leak into the next test.
    DestroyWindow(window_);
    DrainQuit();
    UnregisterClassW(L"WndProcTestCls", shell_.AppInstance);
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

  // The wall clock's whole second, and the milliseconds past it.
  static long long CurrentSecond() { return platform::WallClockNow().second; }
  static int PastTheSecond() {
    return static_cast<int>(platform::WallClockNow().nanosecond / 1'000'000);
  }

  enum class Came { WAITABLE, WINDOW_TIMER, NOT_WITHIN_3_S };

  // No tick pending on either path.
  void Disarm() {
    if (const HANDLE timer = shell_.ticker.Waitable()) {
      CancelWaitableTimer(timer);
      WaitForSingleObject(timer, 0);
    }
    KillTimer(window_, CLOCK_TIMER_ID);
    MSG stale;
    while (PeekMessageW(&stale, window_, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
  }

  // Waits for the next tick on whichever path it comes.
  Came WaitForTick() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
      const HANDLE timer = shell_.ticker.Waitable();
      if (timer != nullptr && WaitForSingleObject(timer, 1) == WAIT_OBJECT_0) return Came::WAITABLE;
      MSG fired;
      if (PeekMessageW(&fired, window_, WM_TIMER, WM_TIMER, PM_REMOVE) &&
          fired.wParam == CLOCK_TIMER_ID) {
        return Came::WINDOW_TIMER;
      }
      if (timer == nullptr) Sleep(1);
    }
    return Came::NOT_WITHIN_3_S;
  }

  // Sends the message some 600 ms past a whole second, with no tick pending, and checks that the
  // next tick then comes on `path` and is landed, as the loop and the window procedure land it,
  // in the next second, not before it: a wait armed for a fixed second would come 600 ms past the
  // one after, and an early one in the same second. The timer itself comes a lead before the
  // second (to compose ahead, then to wait out the rest).
  void ExpectTickInTheNextSecond(const char* what, UINT message, WPARAM wParam, Came path) {
    Disarm();
    while (PastTheSecond() < 600 || PastTheSecond() > 650) Sleep(1);
    const long long sentIn = CurrentSecond();
    SendMessageW(window_, message, wParam, 0);
    for (int wake = 0; wake < 3 && CurrentSecond() == sentIn; ++wake) {
      const Came came = WaitForTick();
      EXPECT_EQ(came, path) << what;
      if (CurrentSecond() == sentIn) {
        constexpr long long MOST_LEAD = PrepareLead::MOST + WakeAim::MOST_LEAD;
        EXPECT_GE(PastTheSecond(), 1000 - MOST_LEAD / 1'000'000) << what << ": woke too early";
      }
      shell_.ticker.TimerCame();
    }
    const long long cameIn = CurrentSecond();
    const int phase = PastTheSecond();
    EXPECT_EQ(cameIn, sentIn + 1) << what;
    // Loose enough for a loaded machine, tight enough that a whole-second wait fails.
    EXPECT_LT(phase, 450) << what << ": came " << phase << " ms past the second";
    Disarm();
  }
  void ExpectTimerArmedForTheNextSecond(const char* what, UINT message, WPARAM wParam) {
    ExpectTickInTheNextSecond(what, message, wParam, Came::WAITABLE);
  }

  POINT TopLeft() const {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return {rect.left, rect.top};
  }

  ClockShell shell_;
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

// What the tray is handed, through the shell's seam.
std::vector<std::pair<DWORD, NOTIFYICONDATAW>> trayCalls;
BOOL WINAPI RecordTrayCall(DWORD message, PNOTIFYICONDATAW data) {
  trayCalls.emplace_back(message, *data);
  return TRUE;
}

// A refused choice says why in the icon's balloon, once for each choice, with the skin's name and
// the first reason in the skin tool's words; the icon's own record is left as it was, so a re-added
// icon has no such balloon.
TEST_F(ClockWindowProc, ARefusedChoiceSaysWhyOnceInTheBalloon) {
  ThemeSkins skins;
  const std::wstring misspelt = skins.Add("Small");
  {
    const std::filesystem::path settings = skins.Folder(misspelt) / "setting.xml";
    std::string text = ReadFile(settings);
    for (const char* tag : {"<secondNeedle>", "</secondNeedle>"}) {
      const std::size_t at = text.find(tag);
      ASSERT_NE(at, std::string::npos);
      text.replace(at + std::string(tag).size() - 7, 6, "Needel");
    }
    WriteFile(settings, text);
  }
  shell_.catalogue.commands[5122] = misspelt;
  const NOTIFYICONDATAW icon = shell_.TrayIconData;
  ShellCallsSeam::Of(shell_).notifyIcon = RecordTrayCall;
  // The reason as the skin tool gives it, hint included.
  const std::wstring hinted =
      L": secondNeedle/filename: no such element (<skin> has no <secondNeedle>; it has "
      L"<secondNeedel> (misspelt?), <dial>, <hourNeedle>, <minuteNeedle>)";
  const struct {
    WORD command;
    std::wstring text;
  } cases[] = {
      {5122, misspelt + hinted},
      {5121, L"NoSuchSkinA: setting.xml does not open (no such folder)"},
      {5122, misspelt + hinted},
  };
  for (const auto& c : cases) {
    trayCalls.clear();
    EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(c.command, 0), 0), 0);
    EXPECT_EQ(TakeQuit(), -1);
    ASSERT_EQ(trayCalls.size(), 1u) << c.command;
    const auto& [message, balloon] = trayCalls.front();
    EXPECT_EQ(message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(balloon.cbSize, TRAY_RECORD_SIZE);
    EXPECT_EQ(balloon.hWnd, window_);
    EXPECT_EQ(balloon.uID, TRAY_ICON_ID);
    EXPECT_EQ(balloon.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(std::wstring(balloon.szInfoTitle), L"Skin not loaded");
    EXPECT_EQ(std::wstring(balloon.szInfo), c.text);
    EXPECT_EQ(balloon.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
  }
  EXPECT_EQ(std::wstring(shell_.TrayIconData.szInfo), std::wstring(icon.szInfo));
  EXPECT_EQ(shell_.TrayIconData.uFlags, icon.uFlags);
  ShellCallsSeam::Of(shell_).notifyIcon = Shell_NotifyIconW;
}

TEST_F(ClockWindowProc, ASkinThatFailsToLoadKeepsTheProgramRunning) {
  EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(5121, 0), 0), 0);
  EXPECT_EQ(TakeQuit(), -1);
}

// The skin in use carries the menu's radio check; a refused choice leaves it where it was.
TEST_F(ClockWindowProc, TheSkinInUseIsCheckedAndARefusedChoiceMovesNoCheck) {
  shell_.ClockMenu = CreatePopupMenu();
  AppendCatalogue(shell_.ClockMenu, shell_.catalogue);
  const auto checked = [this](UINT id) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_FTYPE;
    GetMenuItemInfoW(shell_.ClockMenu, id, FALSE, &info);
    return (info.fState & MFS_CHECKED) != 0 && (info.fType & MFT_RADIOCHECK) != 0;
  };
  MarkSkinInUse(shell_, 5122);
  EXPECT_FALSE(checked(5121));
  EXPECT_TRUE(checked(5122));
  MarkSkinInUse(shell_, 5121);
  EXPECT_TRUE(checked(5121));
  EXPECT_FALSE(checked(5122));
  SendMessageW(window_, WM_COMMAND, MAKEWPARAM(5122, 0), 0);  // NoSuchSkinB: refused
  EXPECT_TRUE(checked(5121));
  EXPECT_FALSE(checked(5122));
  EXPECT_FALSE(checked(5124));
  DestroyMenu(shell_.ClockMenu);
  shell_.ClockMenu = nullptr;
}

// A long list goes in sub-menus, identifiers unbroken across them, and the one radio check moves
// from list to list with the skin in use.
TEST(ClockMenu, ALongListIsInSubMenusWithOneCheckAcrossThem) {
  std::vector<platform::FolderEntry> listing;
  for (int i = 0; i < 450; ++i) listing.push_back({L"s" + std::to_wstring(i), true});
  const SkinCatalogue catalogue =
      BuildCatalogue(listing, [](const std::wstring& name) { return name == L"s0"; });
  ClockShell shell;
  shell.ClockMenu = CreatePopupMenu();
  AppendCatalogue(shell.ClockMenu, catalogue);
  shell.catalogue = catalogue;
  // Three lists, the break and Exit.
  ASSERT_EQ(GetMenuItemCount(shell.ClockMenu), 5);
  const HMENU lists[] = {GetSubMenu(shell.ClockMenu, 0), GetSubMenu(shell.ClockMenu, 1),
                         GetSubMenu(shell.ClockMenu, 2)};
  EXPECT_EQ(GetMenuItemCount(lists[0]), 200);
  EXPECT_EQ(GetMenuItemCount(lists[2]), 50);
  EXPECT_EQ(GetMenuItemID(lists[1], 0), 5321u);
  EXPECT_EQ(GetMenuItemID(lists[2], 49), 5570u);
  EXPECT_EQ(GetMenuItemID(shell.ClockMenu, 4), 5572u);  // Exit
  wchar_t text[32] = {};
  GetMenuStringW(shell.ClockMenu, 2, text, 32, MF_BYPOSITION);
  EXPECT_STREQ(text, L"Skins 401 to 450");
  const auto checked = [&shell](UINT id) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_FTYPE;
    GetMenuItemInfoW(shell.ClockMenu, id, FALSE, &info);
    return (info.fState & MFS_CHECKED) != 0;
  };
  const auto marks = [&] {
    std::vector<UINT> found;
    for (UINT id = 5121; id <= 5570; ++id) {
      if (checked(id)) found.push_back(id);
    }
    return found;
  };
  MarkSkinInUse(shell, catalogue.inUse);
  EXPECT_EQ(marks(), std::vector<UINT>{5121});
  MarkSkinInUse(shell, 5570);
  EXPECT_EQ(marks(), std::vector<UINT>{5570});
  MarkSkinInUse(shell, 5400);
  EXPECT_EQ(marks(), std::vector<UINT>{5400});
  DestroyMenu(shell.ClockMenu);
  shell.ClockMenu = nullptr;
}

// Listed again as it opens, the menu follows the skins: a new one in its place, a removed one
// gone with no mark left behind, and the mark back on the skin in use wherever it now stands,
// from the menu itself into a list.
TEST(ClockMenu, ListedAgainItFollowsTheSkinsAndKeepsTheMark) {
  ClockShell shell;
  shell.ClockMenu = CreatePopupMenu();
  std::vector<platform::FolderEntry> listing;
  for (int i = 0; i < 200; ++i) listing.push_back({L"s" + std::to_wstring(1000 + i), true});
  shell.catalogue =
      BuildCatalogue(listing, [](const std::wstring& name) { return name == L"s1199"; });
  AppendCatalogue(shell.ClockMenu, shell.catalogue);
  MarkSkinInUse(shell, shell.catalogue.inUse);
  const auto checkedAt = [](HMENU menu, int position) {
    return (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0;
  };
  const auto text = [](HMENU menu, int position) {
    wchar_t buffer[40] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), buffer, 40, MF_BYPOSITION);
    return std::wstring(buffer);
  };
  ASSERT_TRUE(checkedAt(shell.ClockMenu, 199));

  // s1199, in use, goes; a new skin comes before s1001.
  std::vector<std::wstring> names = {L"s1000", L"s1000 & more"};
  for (int i = 1; i < 199; ++i) names.push_back(L"s" + std::to_wstring(1000 + i));
  ListSkinsAgain(shell, names);
  ASSERT_EQ(GetMenuItemCount(shell.ClockMenu), 202);
  EXPECT_EQ(text(shell.ClockMenu, 1), L"Use Skin [s1000 && more]");
  EXPECT_EQ(GetMenuItemID(shell.ClockMenu, 1), 5323u);
  EXPECT_EQ(GetMenuItemID(shell.ClockMenu, 2), 5122u);
  EXPECT_EQ(GetMenuItemID(shell.ClockMenu, 201), 5322u);  // Exit, as at start
  for (int position = 0; position < 200; ++position) {
    EXPECT_FALSE(checkedAt(shell.ClockMenu, position)) << position;
  }

  // Back, and now in a list of its own.
  names.push_back(L"s1199");
  ListSkinsAgain(shell, names);
  ASSERT_EQ(GetMenuItemCount(shell.ClockMenu), 4);
  EXPECT_EQ(text(shell.ClockMenu, 1), L"Skins 201 to 201");
  const HMENU second = GetSubMenu(shell.ClockMenu, 1);
  EXPECT_EQ(GetMenuItemID(second, 0), 5320u);
  EXPECT_TRUE(checkedAt(second, 0));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(shell.ClockMenu, 0)), 200);
  DestroyMenu(shell.ClockMenu);
  shell.ClockMenu = nullptr;
}

TEST_F(ClockWindowProc, EscapeReleasedEndsOtherKeysDoNot) {
  for (const WPARAM key : {WPARAM{'A'}, WPARAM{VK_RETURN}}) {
    SendMessageW(window_, WM_KEYDOWN, key, 0);
    EXPECT_EQ(SendMessageW(window_, WM_KEYUP, key, 0), 0);
  }
  EXPECT_EQ(TakeQuit(), -1);
  SendMessageW(window_, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0), 0);
  EXPECT_EQ(TakeQuit(), 0);
}

// A press whose release went to another window, or to the menu, ends nothing when a release
// comes back to the clock later.
TEST_F(ClockWindowProc, AnEscapePressLeftBehindByTheFocusOrAMenuEndsNothing) {
  for (const UINT away : {UINT{WM_KILLFOCUS}, UINT{WM_ENTERMENULOOP}}) {
    SendMessageW(window_, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(window_, away, 0, 0);
    SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(TakeQuit(), -1) << away;
  }
  SendMessageW(window_, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(TakeQuit(), 0);
}

// The Escape that closes the context menu goes down in the menu and comes up on the clock, which
// the menu made the foreground window: that release is the menu's and ends nothing.
TEST_F(ClockWindowProc, OnlyTheReleaseOfAnEscapePressedOnTheClockEnds) {
  EXPECT_EQ(SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0), 0);
  EXPECT_EQ(TakeQuit(), -1);
  // Held down, the key repeats; its one release ends.
  SendMessageW(window_, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(window_, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(TakeQuit(), 0);
  // That press is used up: a later stray release ends nothing.
  SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(TakeQuit(), -1);
}

TEST_F(ClockWindowProc, EveryTickReArmsTheClockTimerForTheNextSecond) {
  // A waitable timer is there to be had under wine as on every Windows the program runs on.
  ASSERT_NE(shell_.ticker.Waitable(), nullptr);
  ExpectTimerArmedForTheNextSecond("the clock's tick", WM_TIMER, CLOCK_TIMER_ID);
  // A foreign timer id is handled like the clock's.
  ExpectTimerArmedForTheNextSecond("another timer's tick", WM_TIMER, 7);
}

// A menu's or a move's own loop dispatches messages but waits on nothing of ours: the ticks come as
// WM_TIMER until it ends, then on the waitable timer again.
TEST_F(ClockWindowProc, TicksGoOnThroughAMenuOrAMoveLoop) {
  for (const auto& [enter, leave] : {std::pair<UINT, UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP},
                                     std::pair<UINT, UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}}) {
    ExpectTickInTheNextSecond("loop entered", enter, 0, Came::WINDOW_TIMER);
    EXPECT_EQ(shell_.ticker.Waitable(), nullptr);
    ExpectTickInTheNextSecond("tick in the loop", WM_TIMER, CLOCK_TIMER_ID, Came::WINDOW_TIMER);
    ExpectTickInTheNextSecond("loop left", leave, 0, Came::WAITABLE);
  }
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
      {"a column of pixels still on the right edge", {screenWidth - 1, 10}, {screenWidth - 1, 10}},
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
  EXPECT_EQ(shell_.TrayIconData.cbSize, TRAY_RECORD_SIZE);
  EXPECT_EQ(TRAY_RECORD_SIZE, offsetof(NOTIFYICONDATAW, dwInfoFlags) + sizeof(DWORD));
  EXPECT_EQ(shell_.TrayIconData.hWnd, window_);
  EXPECT_EQ(shell_.TrayIconData.uID, 101u);
  EXPECT_EQ(shell_.TrayIconData.uFlags, 0x17u);
  EXPECT_EQ(shell_.TrayIconData.uCallbackMessage, 0x8044u);
  EXPECT_EQ(std::wstring(shell_.TrayIconData.szTip), L"Clock");
  EXPECT_EQ(std::wstring(shell_.TrayIconData.szInfo), L"Use the context menu to switch skin");
  EXPECT_EQ(std::wstring(shell_.TrayIconData.szInfoTitle), L"The clock program is running");
  EXPECT_EQ(shell_.TrayIconData.uTimeout, 0u);
  EXPECT_EQ(shell_.TrayIconData.dwState, 0u);
  EXPECT_EQ(shell_.TrayIconData.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
}

TEST_F(ClockWindowProc, OtherMessagesAreLeftAlone) {
  // Not handled: the default procedure answers, as for WM_NCHITTEST over the client area.
  EXPECT_EQ(SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(10, 10)),
            DefWindowProcW(window_, WM_NCHITTEST, 0, MAKELPARAM(10, 10)));
}

TEST_F(ClockWindowProc, RepeatedExitSequencesAreHarmless) {
  SendMessageW(window_, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(window_, WM_KEYUP, VK_ESCAPE, 0);
  SendMessageW(window_, WM_COMMAND, MAKEWPARAM(5124, 0), 0);
  EXPECT_EQ(TakeQuit(), 0);
  EXPECT_EQ(TakeQuit(), -1);
}

// On a monitor of another scale the system first asks what size the window wants there, then
// suggests a rectangle for it; the clock keeps the dial's size in pixels and takes only the
// rectangle's position.
// The system would hold the window to about the screen's size, and no narrower than a caption:
// a dial larger than the screen, or smaller than a caption, still gets a window of its own size.
TEST_F(ClockWindowProc, TheWindowTakesADialOfAnySize) {
  const int large = GetSystemMetrics(SM_CXMAXTRACK) + 500;
  ASSERT_LE(large, static_cast<int>(raster::MAX_PICTURE_SIDE));
  for (const SIZE& dial : {SIZE{large, large + 1}, SIZE{64, 64}, SIZE{16, 16}, SIZE{1, 2}}) {
    shell_.clock.window->Resize(dial.cx, dial.cy);
    RECT now{};
    GetWindowRect(window_, &now);
    EXPECT_EQ(now.right - now.left, dial.cx);
    EXPECT_EQ(now.bottom - now.top, dial.cy);
  }
  // The bounds as Windows itself gives them for a window of this style, which wine's are not.
  MINMAXINFO limits{};
  limits.ptMinTrackSize = {136, 39};
  limits.ptMaxTrackSize = {1940, 1100};
  SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_LE(limits.ptMinTrackSize.x, 1);
  EXPECT_LE(limits.ptMinTrackSize.y, 1);
  EXPECT_GE(limits.ptMaxTrackSize.x, static_cast<LONG>(raster::MAX_PICTURE_SIDE));
  EXPECT_GE(limits.ptMaxTrackSize.y, static_cast<LONG>(raster::MAX_PICTURE_SIDE));
}

TEST_F(ClockWindowProc, AChangeOfScaleKeepsTheSizeAndTakesThePosition) {
  SetWindowPos(window_, nullptr, 40, 30, 120, 90, SWP_NOZORDER | SWP_NOACTIVATE);
  const struct {
    const char* what;
    WORD dpi;
    RECT suggested;  // as the system scales it: the size times dpi / 96
  } cases[] = {
      {"to 200 %", 192, {300, 200, 540, 380}},
      {"to 125 %", 120, {-150, 10, 0, 122}},
      {"back to 100 %", 96, {40, 30, 160, 120}},
  };
  for (const auto& c : cases) {
    SIZE wanted{c.suggested.right - c.suggested.left, c.suggested.bottom - c.suggested.top};
    EXPECT_EQ(SendMessageW(window_, WM_GETDPISCALEDSIZE, MAKEWPARAM(c.dpi, c.dpi),
                           reinterpret_cast<LPARAM>(&wanted)),
              TRUE)
        << c.what;
    EXPECT_EQ(wanted.cx, 120) << c.what;
    EXPECT_EQ(wanted.cy, 90) << c.what;
    RECT suggested = c.suggested;
    EXPECT_EQ(SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi),
                           reinterpret_cast<LPARAM>(&suggested)),
              0)
        << c.what;
    RECT now{};
    GetWindowRect(window_, &now);
    EXPECT_EQ(now.left, c.suggested.left) << c.what;
    EXPECT_EQ(now.top, c.suggested.top) << c.what;
    EXPECT_EQ(now.right - now.left, 120) << c.what;
    EXPECT_EQ(now.bottom - now.top, 90) << c.what;
  }
}

// What the context menu asks of the window system, recorded instead of done.
std::vector<std::string> MenuLog;
HWND MenuOwner = nullptr;
HMENU ClockMenu = nullptr;

std::string Who(HWND window) { return window == MenuOwner ? "the clock" : "another window"; }

BOOL WINAPI RecordCursorPos(LPPOINT point) {
  MenuLog.push_back("GetCursorPos");
  *point = {321, 123};
  return TRUE;
}
BOOL WINAPI RecordForeground(HWND window) {
  MenuLog.push_back("SetForegroundWindow " + Who(window));
  return TRUE;
}
BOOL WINAPI RecordTrack(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                        const RECT* rect) {
  MenuLog.push_back(std::string("TrackPopupMenu ") +
                    (menu == ClockMenu ? "ClockMenu" : "another menu") + " flags " +
                    std::to_string(flags) + " at " + std::to_string(x) + "," + std::to_string(y) +
                    " reserved " + std::to_string(reserved) + " owner " + Who(owner) +
                    (rect ? " with a rectangle" : ""));
  return TRUE;
}
BOOL WINAPI RecordPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MenuLog.push_back("PostMessage " + Who(window) + " " + std::to_string(message) + " " +
                    std::to_string(wParam) + " " + std::to_string(lParam));
  return TRUE;
}

class ContextMenu : public ClockWindowProc {
 protected:
  void SetUp() override {
    ClockWindowProc::SetUp();
    ShellCalls& calls = ShellCallsSeam::Of(shell_);
    calls.getCursorPos = RecordCursorPos;
    calls.setForegroundWindow = RecordForeground;
    calls.trackPopupMenu = RecordTrack;
    calls.postMessage = RecordPost;
    MenuLog.clear();
    MenuOwner = window_;
    shell_.ClockMenu = CreatePopupMenu();
    ClockMenu = shell_.ClockMenu;
  }
  void TearDown() override {
    DestroyMenu(shell_.ClockMenu);
    ClockMenu = nullptr;
    ClockWindowProc::TearDown();
  }
};

// The owner is made the foreground window first, or the menu stays open on a click elsewhere;
// the message posted after it lets the next opening work.
TEST_F(ContextMenu, EitherButtonReleasedOverTheIconOpensItAtTheCursor) {
  const std::vector<std::string> expected = {
      "GetCursorPos", "SetForegroundWindow the clock",
      "TrackPopupMenu ClockMenu flags 2 at 321,123 reserved 0 owner the clock",
      "PostMessage the clock 0 0 0"};
  for (const LPARAM event : {WM_RBUTTONUP, WM_LBUTTONUP}) {
    MenuLog.clear();
    EXPECT_EQ(SendMessageW(window_, WM_TRAY_NOTIFY, 101, event), 0);
    EXPECT_EQ(MenuLog, expected) << event;
  }
  EXPECT_EQ(TakeQuit(), -1);
}

TEST_F(ContextMenu, OtherTrayEventsOpenNothing) {
  // Mouse moves and presses over the icon open nothing and end nothing.
  for (const LPARAM event : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK}) {
    EXPECT_EQ(SendMessageW(window_, WM_TRAY_NOTIFY, 101, event), 0);
  }
  EXPECT_TRUE(MenuLog.empty());
  EXPECT_EQ(TakeQuit(), -1);
}

}  // namespace

namespace {

TEST_F(ClockWindowProc, TaskbarCreatedAddsTheIconAgain) {
  NOTIFYICONDATAW probe = shell_.TrayIconData;
  probe.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe)) << "no notification area to test against";
  // As after a restart of the shell: the icon is gone, then the broadcast comes.
  Shell_NotifyIconW(NIM_DELETE, &shell_.TrayIconData);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &probe));
  EXPECT_EQ(SendMessageW(window_, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0), 0);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe));
}

}  // namespace
