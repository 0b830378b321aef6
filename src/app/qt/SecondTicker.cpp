#include "app/qt/SecondTicker.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

SecondTicker::SecondTicker(std::function<void()> onTick) : onTick_(std::move(onTick)) {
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
  Arm();
  notifier_->setEnabled(true);
}

void SecondTicker::Stop() {
  if (timer_ < 0) return;
  notifier_->setEnabled(false);
  const itimerspec disarmed{};
  ::timerfd_settime(timer_, 0, &disarmed, nullptr);
}

void SecondTicker::Arm() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  itimerspec next{};
  next.it_value.tv_sec = now.tv_sec + 1;
  const int flags = TFD_TIMER_ABSTIME | (cancelOnSet_ ? TFD_TIMER_CANCEL_ON_SET : 0);
  if (::timerfd_settime(timer_, flags, &next, nullptr) != 0 && cancelOnSet_ && errno == EINVAL) {
    // A kernel without cancel-on-set still ticks on the second, and a wake after a set clock
    // still draws the new time.
    cancelOnSet_ = false;
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &next, nullptr);
  }
  // The clock set back between reading it and arming would leave the wait aimed at the old
  // time, unseen by the kernel: aim again.
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec + 1 < next.it_value.tv_sec) Arm();
}

void SecondTicker::OnWake() {
  std::uint64_t expirations = 0;
  const ssize_t got = ::read(timer_, &expirations, sizeof expirations);
  if (got < 0 && errno == EAGAIN) return;  // not due after all; the wait stands
  // ECANCELED: the wall clock was set, and the face shows a time that is no longer current.
  const bool clockSet = got < 0 && errno == ECANCELED;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (clockSet || now.tv_sec != tickedSecond_) {
    tickedSecond_ = now.tv_sec;
    onTick_();
  }
  Arm();
}
