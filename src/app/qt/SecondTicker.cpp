#include "app/qt/SecondTicker.h"

#include "face/TimeSample.h"
#include "platform/qt/FaceWindow.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

constexpr long long NANOSECONDS = 1'000'000'000;

// The whole second a reading of the wall clock falls in, before 1970 too.
long long SecondOf(long long now) { return now / NANOSECONDS - (now % NANOSECONDS < 0 ? 1 : 0); }

TimeSample SampleOfSecond(long long second) { return SampleAt(static_cast<std::time_t>(second)); }

}  // namespace

long long SecondTicker::SystemTime() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * NANOSECONDS + now.tv_nsec;
}

SecondTicker::SecondTicker(const Clock& clock, WallClock now) : clock_(clock), now_(now) {
  timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(timer_, QSocketNotifier::Read);
  notifier_->setEnabled(false);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnWake(); });
}

SecondTicker::~SecondTicker() {
  notifier_.reset();
  if (timer_ >= 0) ::close(timer_);
}

void SecondTicker::Start() {
  if (timer_ < 0) return;
  started_ = true;
  Arm();
  notifier_->setEnabled(true);
}

void SecondTicker::Stop() {
  started_ = false;
  if (timer_ < 0) return;
  notifier_->setEnabled(false);
  const itimerspec disarmed{};
  ::timerfd_settime(timer_, 0, &disarmed, nullptr);
}

void SecondTicker::Arm() {
  const long long second = SecondOf(now_());
  itimerspec next{};
  next.it_value.tv_sec = static_cast<std::time_t>(second + 1);
  const int flags = TFD_TIMER_ABSTIME | (cancelOnSet_ ? TFD_TIMER_CANCEL_ON_SET : 0);
  if (::timerfd_settime(timer_, flags, &next, nullptr) != 0 && cancelOnSet_ && errno == EINVAL) {
    // A kernel without cancel-on-set still ticks on the second, and a wake after a set clock
    // still draws the new time.
    cancelOnSet_ = false;
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &next, nullptr);
  }
  // The clock set back between reading it and arming would leave the wait aimed at the old
  // time, unseen by the kernel: aim again.
  if (SecondOf(now_()) < second) Arm();
}

void SecondTicker::Tick(bool redraw) {
  const long long second = SecondOf(now_());
  if (redraw || second != shownSecond_) {
    clock_.DrawAt(SampleOfSecond(second));
    shownSecond_ = second;
    // Right after the face is shown, while the process is awake anyway: the next wake is then
    // the one a second, and what it must do before the face is on screen is small.
    const platform::ComposeOnly ahead(clock_.window);
    clock_.DrawAt(SampleOfSecond(second + 1));
  }
  if (started_) Arm();
}

void SecondTicker::OnWake() {
  std::uint64_t expirations = 0;
  const ssize_t got = ::read(timer_, &expirations, sizeof expirations);
  if (got < 0 && errno == EAGAIN) return;  // not due after all; the wait stands
  // ECANCELED: the wall clock was set, and the face shows a time that is no longer current.
  Tick(got < 0 && errno == ECANCELED);
}
