#pragma once
// How a wake is made to land on its instant where the system's timer comes late: the timer is set
// a lead before the instant, learned from how late it has come lately, and the rest is waited out
// by whatever the system does exactly, as measured while the clock runs: a short wait where such
// waits end on time, else a spin of at most a fraction of a millisecond. A short wait that ends
// late is worse than none, and is not used once the waits have shown it. All of it is timed on a
// clock that only goes forward, as the timer and the waits are: a wall clock stepped between the
// timer and the instant moves neither.

#include "app/RecentMeasures.h"

// A clock that only goes forward, in nanoseconds from any start: the system's, or a test's.
using SteadyClock = long long (*)();
// A wait of about the given nanoseconds, in the process and of no more than a few milliseconds,
// that the system may end late: the system's, or a test's.
using ShortWait = void (*)(long long nanoseconds);

class WakeAim {
 public:
  // Before any timer has come.
  static constexpr long long FIRST_LEAD = 2'000'000;
  // Beyond the latest recent timer.
  static constexpr long long MARGIN = 300'000;
  // The longest final wait; a timer or a wait that misses by more is a machine asleep or a thread
  // held up, not the system's grain.
  static constexpr long long MOST_LEAD = 10'000'000;
  // A short wait that ends this near its end, mostly, is exact.
  static constexpr long long EXACT = 200'000;
  // The longest spin, where no wait is exact.
  static constexpr long long MOST_SPIN = 500'000;
  // Short waits in one landing before the rest is spun: a wait that keeps ending early ends.
  static constexpr int MOST_WAITS = 3;

  // `wait` null: the system has no short wait, and the rest is spun.
  WakeAim(SteadyClock now, ShortWait wait) : now_(now), wait_(wait) {}

  // When to set the timer for a wake at `due` (on the steady clock): the lead before it.
  long long TimerDue(long long due) const { return due - Lead(); }
  // A timer set for `armedFor` has come: a timer later than the lead moves it.
  void TimerCame(long long armedFor);
  // Waits out the rest to `due` as exactly as the system lets it; true once the steady clock reads
  // `due` or later. False, waiting no longer, when `due` is farther off than a final wait goes (a
  // timer that came early): the caller arms again.
  bool Land(long long due);

  // Whether a final wait reaches as far as `due` from now (a due that has passed too): a wake so
  // near is landed on at once rather than through a timer.
  bool Reaches(long long due) const { return due - now_() <= Farthest(); }

  // How long before its instant the timer is set.
  long long Lead() const;
  // Whether the rest is waited with short waits (else spun).
  bool WaitsExactly() const;

 private:
  long long Farthest() const { return WaitsExactly() ? MOST_LEAD : MOST_SPIN; }

  SteadyClock now_;
  ShortWait wait_;
  // How late the timer came, and how far the short waits missed either way.
  RecentMeasures timer_;
  RecentMeasures waits_;
};
