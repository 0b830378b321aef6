#pragma once
// The clock's tick on Windows, on each whole second of the wall clock, with no margin: a waitable
// timer set for the wait to the next wake, measured afresh from the wall clock at each arming and
// at each change of the clock, which the message loop waits on with its messages. What each wake
// shows and prepares is the TickPlan's: it wakes first the lead before the second and prepares
// that second's face in the window's kept face, which the window goes on not showing, then at the
// second, and hands the window only that face. While a menu or a move runs a message loop of its
// own, and where no waitable timer can be had, ticks come as the window's WM_TIMER instead, just
// after the second, and show at once (a face prepared before the loop began, or one made then).

#include "app/Clock.h"
#include "app/TickPlan.h"
#include "platform/win32/Guards.h"

#include <windows.h>

// The window timer's identifier: the ticks of a menu's or a move's loop.
constexpr UINT_PTR CLOCK_TIMER_ID = 0xFF00;
// Past the whole second, so a tick that the system delivers a little early still samples the new
// second.
constexpr int TICK_MARGIN_MS = 5;

class SecondTicker {
 public:
  explicit SecondTicker(const Clock& clock, WallClock now = platform::WallClockNow);
  SecondTicker(const SecondTicker&) = delete;
  SecondTicker& operator=(const SecondTicker&) = delete;

  // From now on the ticks are the window's: its WM_TIMER where they come as that.
  void Start(HWND window);
  // What the message loop waits on for the next tick; null while ticks come as WM_TIMER.
  HANDLE Waitable() const;
  // One wake of the plan (always a redraw for `redraw`), then arms for the next.
  void Tick(bool redraw);
  // A menu's or a move's own loop begins and ends: ticks come as WM_TIMER meanwhile.
  void EnterModal();
  void LeaveModal();

 private:
  void Arm(const WallTime& due);

  TickPlan plan_;
  WallClock now_;
  HWND window_ = nullptr;
  platform::KernelHandle timer_;
  bool modal_ = false;
  // CLOCK_TIMER_ID is set: killed when the waitable timer takes over again.
  bool windowTimer_ = false;
};

// Waits for messages and the timer's ticks until WM_QUIT; its code.
int RunTickingLoop(SecondTicker& ticker);

// Dispatches every message in the thread's queue; false when WM_QUIT came, with its code.
bool DispatchQueued(int* quitCode);
