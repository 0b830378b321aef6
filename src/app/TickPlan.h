#pragma once
// When a clock shows each second's face and when it prepares the next one, the same on both
// platforms. Each platform's SecondTicker waits as its system lets it and calls Wake; the plan
// reads the wall clock afresh at every wake, so a step of the clock, a late wake or a wake that
// comes early shows the right face, and says when to wake next.

#include "app/Clock.h"
#include "app/RecentMeasures.h"
#include "platform/WallClock.h"

#include <cstddef>

using platform::WallTime;
// The wall clock: the system's, or a test's.
using WallClock = WallTime (*)();

// From `from` to `to` in nanoseconds, held to what 64 bits take for readings far apart.
long long NanosecondsBetween(const WallTime& from, const WallTime& to);
// The whole second after `time`'s; the last instant there is after the last second's start.
WallTime WholeSecondAfter(const WallTime& time);
// `nanoseconds` (0 to a second) before `time`.
WallTime Before(const WallTime& time, long long nanoseconds);

// How long before the whole second the next second's face is prepared, where it has a wake of
// its own: twice the median of the recent prepares (each from the moment its wake was due to its
// end, so a late wake counts), plus a little, within bounds. A large lead costs nothing visible,
// a short one a face prepared after its second.
class PrepareLead {
 public:
  static constexpr long long FIRST = 50'000'000;  // 50 ms, before any prepare
  static constexpr long long SLACK = 2'000'000;
  static constexpr long long MOST = 200'000'000;
  static constexpr std::size_t KEPT = RecentMeasures::KEPT;

  // One prepare took this many nanoseconds.
  void Add(long long took);
  long long Lead() const;

 private:
  RecentMeasures recent_;
};

class TickPlan {
 public:
  enum class Ahead {
    // Right after a second's face is shown, in the same wake, the next one is prepared: one wake
    // a second, and at the second only the copy and the send.
    AFTER_SHOWING,
    // In a wake of its own, the lead before its second, and at the second it is only handed over.
    BEFORE_ITS_SECOND,
  };

  TickPlan(const Clock& clock, WallClock now, Ahead ahead);

  // One wake: shows the face of the second the wall clock is in unless the window shows it
  // already (always, with `redraw`), prepared or at once; then, with `mayPrepare`, prepares the
  // next second's as the plan says. Where the next second is near and its face is to be prepared
  // before it (BEFORE_ITS_SECOND), a second not shown yet is left for that face rather than two
  // faces shown a few milliseconds apart. Returns when the next wake is due: at a second, or the
  // lead before it.
  WallTime Wake(bool redraw, bool mayPrepare = true);

 private:
  // When the next wake is due, from the wall clock as it reads now.
  WallTime NextWake(bool mayPrepare) const;
  void Show(long long second);
  // Prepares the face of the second after the wake's (AFTER_SHOWING), or after now's once within
  // the lead of it (BEFORE_ITS_SECOND).
  void PrepareNext(const WallTime& woken);

  const Clock& clock_;
  WallClock now_;
  Ahead ahead_;
  // The second the window shows, and the one whose face waits prepared in it.
  bool showing_ = false;
  long long shownSecond_ = 0;
  bool prepared_ = false;
  long long preparedSecond_ = 0;
  PrepareLead lead_;
};
