// How a wake lands on its instant, driven through a wall clock and a short wait of the test's own:
// the lead learned from how late the timer came, the rest waited where waits end on time and
// spun for no more than a fraction of a millisecond where they do not, and nothing waited where
// the instant is farther off than a final wait goes.

#include "app/WakeAim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace {

constexpr long long US = 1'000;
constexpr long long MS = 1'000'000;
constexpr long long SECOND = 1'767'225'600;

// The test's wall clock, on by `perReading` at every reading; its short wait ends `waitLate` after
// the end asked for and may step the clock as it ends.
WallTime wallClock;
long long perReading = 0;
long long waitLate = 0;
std::vector<long long> waitsAsked;
std::function<void()> duringWait;

WallTime At(long long nanosecondsFromTheSecond) {
  long long second = SECOND + nanosecondsFromTheSecond / 1'000'000'000;
  long long rest = nanosecondsFromTheSecond % 1'000'000'000;
  if (rest < 0) {
    --second;
    rest += 1'000'000'000;
  }
  return {second, static_cast<long>(rest)};
}
long long Past(const WallTime& time) { return NanosecondsBetween({SECOND, 0}, time); }

WallTime ReadWallClock() {
  const WallTime now = wallClock;
  wallClock = At(Past(wallClock) + perReading);
  return now;
}
void Wait(long long nanoseconds) {
  waitsAsked.push_back(nanoseconds);
  wallClock = At(Past(wallClock) + nanoseconds + waitLate);
  if (duringWait) duringWait();
}

class Aim : public ::testing::Test {
 protected:
  void SetUp() override {
    perReading = 0;
    waitLate = 70 * US;
    waitsAsked.clear();
    duringWait = nullptr;
  }
  // A timer set for the lead before the second comes `late` past that.
  void TimerComes(WakeAim& aim, long long late) {
    const WallTime armed = aim.TimerDue(At(0));
    wallClock = At(Past(armed) + late);
    aim.TimerCame(armed);
  }

  WakeAim aim_{ReadWallClock, Wait};
};

TEST_F(Aim, TheLeadFollowsTheLatestRecentTimerWithinBounds) {
  const struct {
    const char* what;
    std::vector<long long> late;
    long long lead;
  } cases[] = {
      {"before any timer", {}, WakeAim::FIRST_LEAD},
      {"timers 0.6 ms late", {600 * US, 650 * US, 600 * US}, 950 * US},
      {"one timer late by more than the lead moves it",
       {600 * US, 3 * MS, 600 * US},
       3 * MS + WakeAim::MARGIN},
      // Nine on time after it, and the late one no longer counts.
      {"a late timer is forgotten",
       {3 * MS, 500 * US, 500 * US, 500 * US, 500 * US, 500 * US, 500 * US, 500 * US, 500 * US,
        500 * US},
       800 * US},
      {"early timers lead by the margin", {-2 * MS, -1 * MS}, WakeAim::MARGIN},
      {"a timer late by the longest final wait", {9900 * US}, WakeAim::MOST_LEAD},
      // A clock stepped or a machine asleep tells nothing of the timer.
      {"far later than any timer", {600 * US, 3600'000 * MS, -86400'000 * MS}, 900 * US},
  };
  for (const auto& c : cases) {
    WakeAim aim(ReadWallClock, Wait);
    for (const long long late : c.late) TimerComes(aim, late);
    EXPECT_EQ(aim.Lead(), c.lead) << c.what;
    EXPECT_EQ(Past(aim.TimerDue(At(0))), -c.lead) << c.what;
  }
}

TEST_F(Aim, LandsOnTheSecondWithAShortWaitAfterATimerOnTimeOrEarly) {
  for (const long long woken : {-1200 * US, -6 * MS, -WakeAim::MOST_LEAD}) {
    SCOPED_TRACE(woken);
    waitsAsked.clear();
    wallClock = At(woken);
    ASSERT_TRUE(aim_.Reaches(At(0)));
    EXPECT_TRUE(aim_.Land(At(0)));
    ASSERT_EQ(waitsAsked.size(), 1u);
    EXPECT_EQ(waitsAsked[0], -woken);
    // On the second, by as much as the wait ends late, and never before it.
    EXPECT_EQ(Past(wallClock), waitLate);
  }
  EXPECT_TRUE(aim_.WaitsExactly());
}

TEST_F(Aim, ATimerLateForItsSecondLandsAtOnce) {
  wallClock = At(2 * MS);
  EXPECT_TRUE(aim_.Land(At(0)));
  EXPECT_TRUE(waitsAsked.empty());
  EXPECT_EQ(Past(wallClock), 2 * MS);
}

// Too early for a final wait (or the clock stepped back before the timer came): the caller plans
// again from the clock, rather than blocking its thread for a long wait.
TEST_F(Aim, WaitsNothingForASecondFartherOffThanAFinalWaitGoes) {
  for (const long long woken : {-WakeAim::MOST_LEAD - 1, -50 * MS, -86400'000 * MS}) {
    wallClock = At(woken);
    EXPECT_FALSE(aim_.Reaches(At(0))) << woken;
    EXPECT_FALSE(aim_.Land(At(0))) << woken;
  }
  EXPECT_TRUE(waitsAsked.empty());
}

TEST_F(Aim, AWallClockSteppedDuringTheFinalWaitEndsIt) {
  const struct {
    const char* what;
    long long step;
    bool landed;
  } cases[] = {
      {"an hour on: the second has passed", 3600'000 * MS, true},
      {"a day back: the second is a day off", -86400'000 * MS, false},
      {"a second back", -1000 * MS, false},
  };
  for (const auto& c : cases) {
    waitsAsked.clear();
    duringWait = [&c] { wallClock = At(Past(wallClock) + c.step); };
    wallClock = At(-1500 * US);
    EXPECT_EQ(aim_.Land(At(0)), c.landed) << c.what;
    // One short wait, never one for the step.
    EXPECT_EQ(waitsAsked.size(), 1u) << c.what;
  }
}

// Where waits end late (Windows' waits follow the system's tick), the rest is spun, never longer
// than a fraction of a millisecond, and the lead shrinks to what a spin can cover.
TEST_F(Aim, SpinsTheRestOnceShortWaitsProveLate) {
  waitLate = 2 * MS;
  perReading = 10 * US;
  wallClock = At(-1 * MS);
  EXPECT_TRUE(aim_.Land(At(0)));
  EXPECT_EQ(waitsAsked.size(), 1u);
  EXPECT_FALSE(aim_.WaitsExactly());
  EXPECT_EQ(aim_.Lead(), WakeAim::MOST_SPIN);
  for (const long long woken : {-400 * US, -WakeAim::MOST_SPIN}) {
    waitsAsked.clear();
    wallClock = At(woken);
    EXPECT_TRUE(aim_.Land(At(0))) << woken;
    EXPECT_TRUE(waitsAsked.empty()) << woken;
    EXPECT_GE(Past(wallClock), 0) << woken;
    EXPECT_LE(Past(wallClock), perReading) << woken;
  }
  // Beyond a spin's reach: nothing spun.
  wallClock = At(-WakeAim::MOST_SPIN - 10 * US);
  EXPECT_FALSE(aim_.Land(At(0)));
  EXPECT_EQ(Past(wallClock), -WakeAim::MOST_SPIN - 10 * US + perReading);
}

TEST_F(Aim, WithNoShortWaitTheRestIsSpun) {
  perReading = 10 * US;
  WakeAim aim(ReadWallClock, nullptr);
  EXPECT_FALSE(aim.WaitsExactly());
  EXPECT_EQ(aim.Lead(), WakeAim::MOST_SPIN);
  wallClock = At(-300 * US);
  EXPECT_TRUE(aim.Land(At(0)));
  EXPECT_GE(Past(wallClock), 0);
  EXPECT_LE(Past(wallClock), perReading);
}

// Waits that keep ending a little early are tried a few times, then the rest is spun.
TEST_F(Aim, WaitsThatEndEarlyAreNotWaitedOnForEver) {
  perReading = 10 * US;
  waitLate = -150 * US;
  wallClock = At(-500 * US);
  EXPECT_TRUE(aim_.Land(At(0)));
  EXPECT_EQ(waitsAsked.size(), static_cast<std::size_t>(WakeAim::MOST_WAITS));
  EXPECT_GE(Past(wallClock), 0);
  EXPECT_LE(Past(wallClock), perReading);
}

}  // namespace
