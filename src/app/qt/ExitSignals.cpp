/*
 * Turns SIGINT and SIGTERM into an ordinary call of onSignal_ on the event loop. The handler
 * reaches the pipe through a global, so only one ExitSignals may live at a time.
 */
#include "app/qt/ExitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a pending request; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
  // The interrupted code may be about to read errno.
  errno = saved;
}

}  // namespace

ExitSignals::ExitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    // Emptied first, so several waiting bytes make one call.
    while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    onSignal_();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

ExitSignals::~ExitSignals() {
  if (SignalPipe[0] < 0) return;
  // The handlers go before the pipe they write to closes.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  notifier_.reset();
  ::close(SignalPipe[0]);
  ::close(SignalPipe[1]);
  SignalPipe[0] = SignalPipe[1] = -1;
}
