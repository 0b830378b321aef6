#pragma once
// One call a second, on each whole second of the wall clock. The kernel wakes the process at the
// absolute second through a timer on the wall clock itself, so no margin is needed and a wait
// computed before the clock was set never lingers: setting the clock ends the wait at once.

#include <QSocketNotifier>

#include <ctime>
#include <functional>
#include <memory>

class SecondTicker {
 public:
  explicit SecondTicker(std::function<void()> onTick);
  ~SecondTicker();
  SecondTicker(const SecondTicker&) = delete;
  SecondTicker& operator=(const SecondTicker&) = delete;

  void Start();
  void Stop();

 private:
  void Arm();
  void OnWake();

  std::function<void()> onTick_;
  int timer_ = -1;
  bool cancelOnSet_ = true;
  std::unique_ptr<QSocketNotifier> notifier_;
  // The wall-clock second of the last tick; a wake still inside it draws nothing.
  std::time_t tickedSecond_ = -1;
};
