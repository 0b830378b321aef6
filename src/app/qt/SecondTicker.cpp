#include "app/qt/SecondTicker.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

SecondTicker::SecondTicker(const Clock& clock, WallClock now)
    : plan_(clock, now, TickPlan::Ahead::AFTER_SHOWING), now_(now) {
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
  Arm(WholeSecondAfter(now_()));
  notifier_->setEnabled(true);
}

void SecondTicker::Stop() {
  started_ = false;
  if (timer_ < 0) return;
  notifier_->setEnabled(false);
  const itimerspec disarmed{};
  ::timerfd_settime(timer_, 0, &disarmed, nullptr);
}

void SecondTicker::Arm(const WallTime& due) {
  itimerspec next{};
  next.it_value.tv_sec = static_cast<std::time_t>(due.second);
  next.it_value.tv_nsec = due.nanosecond;
  const int flags = TFD_TIMER_ABSTIME | (cancelOnSet_ ? TFD_TIMER_CANCEL_ON_SET : 0);
  if (::timerfd_settime(timer_, flags, &next, nullptr) != 0 && cancelOnSet_ && errno == EINVAL) {
    // A kernel without cancel-on-set still ticks on the second, and a wake after a set clock
    // still draws the new time.
    cancelOnSet_ = false;
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &next, nullptr);
  }
  // The clock set back between reading it and arming would leave the wait aimed at the old
  // time, unseen by the kernel: aim at the new clock's next second.
  const WallTime now = now_();
  if (now.second < due.second && now.second + 1 < due.second) Arm(WholeSecondAfter(now));
}

void SecondTicker::Tick(bool redraw) {
  const WallTime due = plan_.Wake(redraw);
  if (started_) Arm(due);
}

void SecondTicker::OnWake() {
  std::uint64_t expirations = 0;
  const ssize_t got = ::read(timer_, &expirations, sizeof expirations);
  if (got < 0 && errno == EAGAIN) return;  // not due after all; the wait stands
  // ECANCELED: the wall clock was set, and the face shows a time that is no longer current.
  Tick(got < 0 && errno == ECANCELED);
}
