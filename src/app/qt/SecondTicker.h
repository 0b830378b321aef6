#pragma once
// One call a second, just after each whole second of the wall clock. The wait is computed afresh
// at every tick, so it never drifts into a skipped or doubled second; nothing runs in between.

#include <QTimer>

#include <functional>

class SecondTicker {
 public:
  explicit SecondTicker(std::function<void()> onTick);
  void Start();
  void Stop();

 private:
  void Arm();

  std::function<void()> onTick_;
  QTimer timer_;
};
