#include "app/TickPlan.h"

#include "face/TimeSample.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace {

constexpr long long NANOSECONDS = 1'000'000'000;

TimeSample SampleOfSecond(long long second) { return SampleAt(static_cast<std::time_t>(second)); }

}  // namespace

long long NanosecondsBetween(const WallTime& from, const WallTime& to) {
  // Readings centuries apart (a clock stepped far) saturate rather than overflow; in unsigned
  // arithmetic the gap between any two seconds is exact.
  constexpr unsigned long long MOST_SECONDS = LLONG_MAX / NANOSECONDS - 1;
  const auto a = static_cast<unsigned long long>(from.second);
  const auto b = static_cast<unsigned long long>(to.second);
  const bool later = to.second >= from.second;
  if ((later ? b - a : a - b) > MOST_SECONDS) return later ? LLONG_MAX : LLONG_MIN;
  return (to.second - from.second) * NANOSECONDS + (to.nanosecond - from.nanosecond);
}

WallTime WholeSecondAfter(const WallTime& time) {
  if (time.second == LLONG_MAX) return {LLONG_MAX, static_cast<long>(NANOSECONDS - 1)};
  return {time.second + 1, 0};
}

WallTime Before(const WallTime& time, long long nanoseconds) {
  if (nanoseconds <= time.nanosecond) {
    return {time.second, time.nanosecond - static_cast<long>(nanoseconds)};
  }
  if (time.second == LLONG_MIN) return {time.second, 0};
  return {time.second - 1, static_cast<long>(time.nanosecond + NANOSECONDS - nanoseconds)};
}

void PrepareLead::Add(long long took) { recent_.Add(std::clamp(took, 0LL, MOST)); }

long long PrepareLead::Lead() const {
  if (recent_.Empty()) return FIRST;
  return std::min(2 * recent_.Median() + SLACK, MOST);
}

TickPlan::TickPlan(const Clock& clock, WallClock now, Ahead ahead)
    : clock_(clock), now_(now), ahead_(ahead) {}

void TickPlan::Show(long long second) {
  clock_.DrawAt(SampleOfSecond(second));
  showing_ = true;
  shownSecond_ = second;
  prepared_ = false;
}

WallTime TickPlan::Wake(bool redraw, bool mayPrepare) {
  if (redraw) {
    showing_ = false;
    prepared_ = false;
  }
  const WallTime now = now_();
  const long long second = now.second;
  const bool before = ahead_ == Ahead::BEFORE_ITS_SECOND;
  if (prepared_ && second == preparedSecond_) {
    // The window hands over the face prepared for this second, or, where a frame shown since
    // took that along with its own, shows this one.
    Show(second);
  } else if (!showing_ || second != shownSecond_) {
    // The first wake, a wake too late for the face prepared, or a wall clock stepped from the
    // second it was prepared for: this second's face at once, unless the next second's, coming
    // within the lead, is to be shown at its start instead.
    const bool keptForNext = before && prepared_ && preparedSecond_ == second + 1;
    if (!keptForNext) {
      prepared_ = false;
      const bool nextNear = before && mayPrepare && !redraw &&
                            NanosecondsBetween(now, WholeSecondAfter(now)) <= lead_.Lead();
      if (!nextNear) Show(second);
    }
  }
  if (mayPrepare && !prepared_) PrepareNext(now);
  return NextWake(mayPrepare);
}

void TickPlan::PrepareNext(const WallTime& woken) {
  if (ahead_ == Ahead::AFTER_SHOWING) {
    // Right after the face is shown, while the process is awake anyway: the next wake is then
    // the one a second, and what it must do before the face is on screen is small.
    const long long next = WholeSecondAfter(woken).second;
    clock_.PrepareAt(SampleOfSecond(next));
    prepared_ = true;
    preparedSecond_ = next;
    return;
  }
  const WallTime now = now_();
  const WallTime next = WholeSecondAfter(now);
  const long long lead = lead_.Lead();
  if (NanosecondsBetween(now, next) > lead) return;
  clock_.PrepareAt(SampleOfSecond(next.second));
  prepared_ = true;
  preparedSecond_ = next.second;
  const WallTime prepared = now_();
  // From when its wake was due, the lead before the second.
  lead_.Add(NanosecondsBetween(next, prepared) + lead);
  // Prepared after its second came: shown at once.
  if (prepared.second == next.second) Show(next.second);
}

WallTime TickPlan::NextWake(bool mayPrepare) const {
  const WallTime now = now_();
  const WallTime next = WholeSecondAfter(now);
  WallTime due = next;
  if (mayPrepare && prepared_) {
    due = {preparedSecond_, 0};
  } else if (mayPrepare && ahead_ == Ahead::BEFORE_ITS_SECOND) {
    due = Before(next, lead_.Lead());
  }
  // Never a wake in the past, which no timer could keep: at once instead.
  return NanosecondsBetween(now, due) < 0 ? now : due;
}
