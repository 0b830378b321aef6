#pragma once
// The Windows shell: the entry sequence (RunClock.cpp), the window procedure with the notification
// icon and the context menu (WndProc.cpp), and where the window sits (ClockPlacement.cpp).
// WinMain.cpp only calls RunClock, so tests can link everything here.

#include "app/Clock.h"
#include "app/SkinCatalogue.h"
#include "app/win32/ShellCalls.h"
#include "platform/Session.h"
#include "platform/win32/Guards.h"

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstddef>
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

// How the ticks come.
enum class TickPath { HIGH_RESOLUTION, WAITABLE, WINDOW_TIMER };

// How long before the whole second the next second's face is composed: twice the median of the
// recent composes (each from the instant the wake was due to the compose's end, so a late wake
// counts), plus a little, within bounds. A large lead costs nothing visible, a short one a face
// composed after the second.
class ComposeLead {
 public:
  static constexpr long long FIRST = 500'000;   // 50 ms, in FILETIME's 100 ns, before any compose
  static constexpr long long SLACK = 20'000;    // 2 ms
  static constexpr long long MOST = 2'000'000;  // 200 ms
  static constexpr std::size_t KEPT = 9;

  void Add(long long took);
  long long Lead() const;

 private:
  std::array<long long, KEPT> recent_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

// The clock's tick on each whole second of the wall clock, with no margin: a waitable timer set
// for the wait to the next wake, measured afresh at each arming and at each change of the clock,
// which the message loop waits on with its messages. It wakes first the lead before the second
// and composes that second's face into the window's kept face, which the window goes on not
// showing; then at the second, and hands the window only that face. A wake that finds another
// second than the one composed for (the wall clock stepped, a wake came late) draws the current
// second's face at once, or, within the lead of the next second, composes that one ahead.
// While a menu or a move runs a message loop of its own, and where no waitable timer can be had,
// ticks come as CLOCK_TIMER_ID's WM_TIMER instead, just after the second, and compose and show at
// once (or show a face composed before the loop began).
class SecondTimer {
 public:
  // The wall clock in FILETIME's units, 100 ns since 1601: the system's, or a test's.
  using WallClock = long long (*)();
  static long long SystemTime();

  explicit SecondTimer(WallClock now = SystemTime);
  SecondTimer(const SecondTimer&) = delete;
  SecondTimer& operator=(const SecondTimer&) = delete;

  TickPath Path() const { return path_; }
  // What the message loop waits on for the next tick; null while ticks come as WM_TIMER.
  HANDLE Waitable() const;
  // When the next tick is due on the wall clock, in its units.
  long long Due() const { return due_; }
  // Shows the face for a second the wall clock has reached and the window does not show yet (or
  // always, for `redraw`), composing it then unless it was composed ahead; composes the next
  // second's face once within the lead of it; then arms for the next wake.
  void Tick(const Clock& clock, bool redraw);
  // A menu's or a move's own loop begins and ends: ticks come as WM_TIMER meanwhile.
  void EnterModal(HWND window);
  void LeaveModal(const Clock& clock);

  // The wall clock's whole seconds since 1601, as the face reads it.
  static long long CurrentSecond();

 private:
  // Hands the window the face composed ahead for `second`, which has come.
  void ShowAhead(const Clock& clock, long long second);
  // Composes the next second's face ahead once within the lead of it.
  void ComposeNextSecond(const Clock& clock);
  void Arm(HWND window);

  WallClock now_;
  platform::KernelHandle timer_;
  TickPath path_ = TickPath::WINDOW_TIMER;
  bool modal_ = false;
  // CLOCK_TIMER_ID is set: killed when the waitable timer takes over again.
  bool windowTimer_ = false;
  // The second the window shows, and the one whose face waits composed in it; -1 for none.
  long long shownSecond_ = -1;
  long long aheadSecond_ = -1;
  long long due_ = 0;
  ComposeLead lead_;
};

// The Windows clock object, one for the process: made first thing in the entry point and handed
// to the clock window as its creation data, where the window procedure finds it again. Its first
// three members are set up in this order and released in the reverse one.
struct ClockShell {
  ClockShell() = default;
  // The skin's images go first, while GDI+ is still running; the window, which outlives this
  // object, stops reaching it.
  ~ClockShell();
  ClockShell(const ClockShell&) = delete;
  ClockShell& operator=(const ClockShell&) = delete;

  // CurrentSkin and the clock window.
  Clock clock;
  SkinCommandMap SkinCommandTable;
  platform::ImagingSession gdiplus;
  SecondTimer ticker;

  HINSTANCE AppInstance = nullptr;
  HMENU ClockMenu = nullptr;
  NOTIFYICONDATAW TrayIconData = {};
  // Set while an Escape pressed on the clock is down. Only that key's release ends the program:
  // the Escape that closes the context menu goes down in the menu, and its release then comes to
  // the clock, which the menu made the foreground window.
  bool escapeDown = false;
  // The skin entry that has the menu's radio check; 0 for none.
  std::int32_t markedSkin = 0;

  // Every change to the notification icon and every opening of the menu goes through these.
  const ShellCalls& Calls() const { return calls_; }

 private:
  friend struct ShellCallsSeam;
  ShellCalls calls_;
};

// The window procedure of a window created with its ClockShell as the creation data; a window
// created without one gets the default handling only.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the shell's TrayIconData for the window and adds the icon with its balloon.
void AddTrayIcon(ClockShell& shell, HWND window);

// Marks the skin entry `identifier` in ClockMenu with the radio check, and no other skin entry.
void MarkSkinInUse(ClockShell& shell, std::int32_t identifier);

// The catalogue's entries appended to the menu: the skins, in sub-menus when it has lists, then
// the break and Exit.
void AppendCatalogue(HMENU menu, const SkinCatalogue& catalogue);

// Waits for messages and the timer's ticks until WM_QUIT; its code.
int RunTickingLoop(const Clock& clock, SecondTimer& ticker);

// Dispatches every message in the thread's queue; false when WM_QUIT came, with its code.
bool DispatchQueued(int* quitCode);

// Centres the window on the primary screen, keeping its size: at start, and after a display change
// that leaves it on no monitor.
void CentreClockWindow(HWND window);

// True when a display change has left the window wholly off every monitor.
bool OffEveryMonitor(HWND window);

// What the clock and the preview do once the first skin is in use: centre the window, show it,
// draw the face and start the tick.
void ShowClockWindow(const Clock& clock, SecondTimer& ticker);

// Hands a left-button press on the window to the window system as one on a caption, which then
// drags the window with the mouse.
void DragClockWindow(HWND window);

// The window's size in pixels, which is the dial's on every monitor, whatever its scale.
SIZE ClockWindowSize(HWND window);

// Moves the window to the top-left corner of the rectangle the system suggests after a change of
// scale, keeping its size.
void TakeSuggestedPosition(HWND window, const RECT& suggested);

// The whole run from the entry point: 0 after a normal end, -1 when no skin loads.
int RunClock(HINSTANCE instance);
