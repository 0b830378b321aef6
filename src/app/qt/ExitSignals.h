#pragma once
// SIGINT and SIGTERM end the clock the same way Exit does. A handler may do almost nothing, so it
// writes one byte to a pipe, and the event loop runs the exit sequence when the byte arrives.

#include <QSocketNotifier>

#include <functional>
#include <memory>

class ExitSignals {
 public:
  explicit ExitSignals(std::function<void()> onSignal);
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

 private:
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
