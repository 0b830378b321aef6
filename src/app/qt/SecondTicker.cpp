#include "app/qt/SecondTicker.h"

#include "face/TimeSample.h"

namespace {
// Past the whole second, so a timer that fires a little early still samples the new second.
constexpr int TICK_MARGIN_MS = 5;
}  // namespace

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
