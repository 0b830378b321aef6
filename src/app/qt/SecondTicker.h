#pragma once
// The clock's tick on Linux, on each whole second of the wall clock. The kernel wakes the process
// at the absolute second through a timer on the wall clock itself, so no margin is needed and a
// wait computed before the clock was set never lingers: setting the clock ends the wait at once.
// What each wake shows and prepares is the TickPlan's: the second's face, and in the same wake
// the next second's.

#include "app/Clock.h"
#include "app/TickPlan.h"

#include <QSocketNotifier>

#include <memory>

class SecondTicker {
 public:
  explicit SecondTicker(const Clock& clock, WallClock now = platform::WallClockNow);
  ~SecondTicker();
  SecondTicker(const SecondTicker&) = delete;
  SecondTicker& operator=(const SecondTicker&) = delete;

  void Start();
  void Stop();

  // One wake of the plan (always a redraw for `redraw`); then, once started, arms for the wake
  // the plan asks for.
  void Tick(bool redraw);

 private:
  void Arm(const WallTime& due);
  void OnWake();

  TickPlan plan_;
  WallClock now_;
  int timer_ = -1;
  bool cancelOnSet_ = true;
  bool started_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
};
