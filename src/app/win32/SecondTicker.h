#pragma once
// The clock's tick on Windows, landing on each whole second of the wall clock: a waitable timer
// set a lead before the plan's wake, for the wait measured afresh from the wall clock at each
// arming and at each change of the clock, which the message loop waits on with its messages; then
// the rest waited out in the process as the wake's aim says (WakeAim). What each wake shows and
// prepares is the TickPlan's. While a menu or a move runs a message loop of its own, and where no
// waitable timer can be had, the timer is the window's WM_TIMER instead, which lands the same way.

#include "app/Clock.h"
#include "app/TickPlan.h"
#include "app/WakeAim.h"
#include "platform/win32/Guards.h"

#include <windows.h>

// The window timer's identifier: the ticks of a menu's or a move's loop.
constexpr UINT_PTR CLOCK_TIMER_ID = 0xFF00;

// The system's clock that only goes forward (the performance counter), in nanoseconds.
long long SteadyNow();
// A wait of the given nanoseconds in the process, as the system's own delay makes it: exact under
// wine, to the system's tick on Windows, which the aim finds out.
void DelayInProcess(long long nanoseconds);

class SecondTicker {
 public:
  explicit SecondTicker(const Clock& clock, WallClock now = platform::WallClockNow,
                        SteadyClock steady = SteadyNow, ShortWait wait = DelayInProcess);
  SecondTicker(const SecondTicker&) = delete;
  SecondTicker& operator=(const SecondTicker&) = delete;

  // From now on the ticks are the window's: its WM_TIMER where they come as that.
  void Start(HWND window);
  // What the message loop waits on for the next tick; null while ticks come as WM_TIMER.
  HANDLE Waitable() const;
  // The tick's timer came (the waitable one, or the window's CLOCK_TIMER_ID): lands on the wake it
  // was set for, then ticks.
  void TimerCame();
  // One wake of the plan (always a redraw for `redraw`), then arms for the next.
  void Tick(bool redraw);
  // A menu's or a move's own loop begins and ends: ticks come as WM_TIMER meanwhile.
  void EnterModal();
  void LeaveModal();

 private:
  friend struct SecondTickerSeam;

  // Wakes the plan, landing first on the wake the timer was set for (`land`); a next wake within
  // a final wait's reach is landed on then and there, which costs less than a wake of the loop.
  void Wake(bool redraw, bool land);
  // The plan's next wake, on the steady clock: as far off as the wall clock reads it now.
  void Aim(const WallTime& due);
  // Sets the timer for the wake aimed at.
  void Arm();

  TickPlan plan_;
  WakeAim aim_;
  WallClock now_;
  SteadyClock steady_;
  HWND window_ = nullptr;
  platform::KernelHandle timer_;
  bool modal_ = false;
  // CLOCK_TIMER_ID is set: killed when the waitable timer takes over again.
  bool windowTimer_ = false;
  // The wake the timer is set for, and when it is set to come, on the steady clock; the waitable
  // timer's lateness is what moves the lead.
  bool armed_ = false;
  bool armedWaitable_ = false;
  long long due_ = 0;
  long long armedFor_ = 0;
};

// Waits for messages and the timer's ticks until WM_QUIT; its code.
int RunTickingLoop(SecondTicker& ticker);

// Dispatches every message in the thread's queue; false when WM_QUIT came, with its code.
bool DispatchQueued(int* quitCode);
