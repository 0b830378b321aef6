#pragma once
// The clock's tick on each whole second of the wall clock. The kernel wakes the process at the
// absolute second through a timer on the wall clock itself, so no margin is needed and a wait
// computed before the clock was set never lingers: setting the clock ends the wait at once.
// Each wake shows its second's face and, in the same wake, composes the next second's ahead, so
// that at the next second the window has only to copy and send what differs. Whatever the window
// shows meanwhile, or a wake that finds other draws than those composed for (a clock set, a late
// wake, another time zone), drops the face composed ahead and the second is composed then.

#include "app/Clock.h"

#include <QSocketNotifier>

#include <memory>

class SecondTicker {
 public:
  // The wall clock in nanoseconds since 1970: the system's, or a test's.
  using WallClock = long long (*)();
  static long long SystemTime();

  explicit SecondTicker(const Clock& clock, WallClock now = SystemTime);
  ~SecondTicker();
  SecondTicker(const SecondTicker&) = delete;
  SecondTicker& operator=(const SecondTicker&) = delete;

  void Start();
  void Stop();

  // Shows the face of the second the wall clock is in unless the window shows it already (always,
  // for `redraw`), then composes the next second's face ahead; then, once started, arms for the
  // next whole second.
  void Tick(bool redraw);

 private:
  void Arm();
  void OnWake();

  const Clock& clock_;
  WallClock now_;
  int timer_ = -1;
  bool cancelOnSet_ = true;
  bool started_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
  // The wall-clock second whose face was last shown; a wake still inside it draws nothing.
  long long shownSecond_ = -1;
};
