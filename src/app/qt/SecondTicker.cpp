#include "app/qt/SecondTicker.h"

#include "app/Shell.h"
#include "face/TimeSample.h"

SecondTicker::SecondTicker(std::function<void()> onTick) : onTick_(std::move(onTick)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    onTick_();
    Arm();
  });
}

void SecondTicker::Start() { Arm(); }
void SecondTicker::Stop() { timer_.stop(); }

void SecondTicker::Arm() { timer_.start(MillisecondsToNextSecond() + TICK_MARGIN_MS); }
