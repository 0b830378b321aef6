// How a wake lands on its instant, driven through a steady clock and a short wait of the test's
// own: the lead learned from how late the timer came, the rest waited where waits end on time and
// spun for no more than a fraction of a millisecond where they do not, and nothing waited where
// the instant is farther off than a final wait goes. The instant is 0 on the test's clock.

#include "app/WakeAim.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr long long US = 1'000;
constexpr long long MS = 1'000'000;

// The test's clock, on by `perReading` at every reading; its short wait ends `waitLate` after the
// end asked for.
long long steadyClock = 0;
long long perReading = 0;
long long waitLate = 0;
std::vector<long long> waitsAsked;

long long ReadClock() {
  const long long now = steadyClock;
  steadyClock += perReading;
  return now;
}
void Wait(long long nanoseconds) {
  waitsAsked.push_back(nanoseconds);
  steadyClock += nanoseconds + waitLate;
}

class Aim : public ::testing::Test {
 protected:
  void SetUp() override {
    perReading = 0;
    waitLate = 70 * US;
    waitsAsked.clear();
  }
  // A timer set for the lead before the instant comes `late` past that.
  static void TimerComes(WakeAim& aim, long long late) {
    const long long armed = aim.TimerDue(0);
    steadyClock = armed + late;
    aim.TimerCame(armed);
  }

  WakeAim aim_{ReadClock, Wait};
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
      // A machine asleep tells nothing of the timer.
      {"far later than any timer", {600 * US, 3600'000 * MS}, 900 * US},
  };
  for (const auto& c : cases) {
    WakeAim aim(ReadClock, Wait);
    for (const long long late : c.late) TimerComes(aim, late);
    EXPECT_EQ(aim.Lead(), c.lead) << c.what;
    EXPECT_EQ(aim.TimerDue(0), -c.lead) << c.what;
  }
}

TEST_F(Aim, LandsOnTheSecondWithAShortWaitAfterATimerOnTimeOrEarly) {
  for (const long long woken : {-1200 * US, -6 * MS, -WakeAim::MOST_LEAD}) {
    SCOPED_TRACE(woken);
    waitsAsked.clear();
    steadyClock = woken;
    ASSERT_TRUE(aim_.Reaches(0));
    EXPECT_TRUE(aim_.Land(0));
    ASSERT_EQ(waitsAsked.size(), 1u);
    EXPECT_EQ(waitsAsked[0], -woken);
    // On the second, by as much as the wait ends late, and never before it.
    EXPECT_EQ(steadyClock, waitLate);
  }
  EXPECT_TRUE(aim_.WaitsExactly());
}

TEST_F(Aim, ATimerLateForItsSecondLandsAtOnce) {
  steadyClock = 2 * MS;
  EXPECT_TRUE(aim_.Land(0));
  EXPECT_TRUE(waitsAsked.empty());
  EXPECT_EQ(steadyClock, 2 * MS);
}

// Too early for a final wait: the caller arms again, rather than blocking its thread for a long
// wait.
TEST_F(Aim, WaitsNothingForASecondFartherOffThanAFinalWaitGoes) {
  for (const long long woken : {-WakeAim::MOST_LEAD - 1, -50 * MS}) {
    steadyClock = woken;
    EXPECT_FALSE(aim_.Reaches(0)) << woken;
    EXPECT_FALSE(aim_.Land(0)) << woken;
  }
  EXPECT_TRUE(waitsAsked.empty());
}

// Where waits end late (Windows' waits follow the system's tick), the rest is spun, never longer
// than a fraction of a millisecond, and the lead shrinks to what a spin can cover.
TEST_F(Aim, SpinsTheRestOnceShortWaitsProveLate) {
  waitLate = 2 * MS;
  perReading = 10 * US;
  steadyClock = -1 * MS;
  EXPECT_TRUE(aim_.Land(0));
  EXPECT_EQ(waitsAsked.size(), 1u);
  EXPECT_FALSE(aim_.WaitsExactly());
  EXPECT_EQ(aim_.Lead(), WakeAim::MOST_SPIN);
  for (const long long woken : {-400 * US, -WakeAim::MOST_SPIN}) {
    waitsAsked.clear();
    steadyClock = woken;
    EXPECT_TRUE(aim_.Land(0)) << woken;
    EXPECT_TRUE(waitsAsked.empty()) << woken;
    EXPECT_GE(steadyClock, 0) << woken;
    EXPECT_LE(steadyClock, perReading) << woken;
  }
  // Beyond a spin's reach: nothing spun.
  steadyClock = -WakeAim::MOST_SPIN - 10 * US;
  EXPECT_FALSE(aim_.Land(0));
  EXPECT_EQ(steadyClock, -WakeAim::MOST_SPIN - 10 * US + perReading);
}

TEST_F(Aim, WithNoShortWaitTheRestIsSpun) {
  perReading = 10 * US;
  WakeAim aim(ReadClock, nullptr);
  EXPECT_FALSE(aim.WaitsExactly());
  EXPECT_EQ(aim.Lead(), WakeAim::MOST_SPIN);
  steadyClock = -300 * US;
  EXPECT_TRUE(aim.Land(0));
  EXPECT_GE(steadyClock, 0);
  EXPECT_LE(steadyClock, perReading);
}

// Waits that keep ending a little early are tried a few times, then the rest is spun.
TEST_F(Aim, WaitsThatEndEarlyAreNotWaitedOnForEver) {
  perReading = 10 * US;
  waitLate = -150 * US;
  steadyClock = -500 * US;
  EXPECT_TRUE(aim_.Land(0));
  EXPECT_EQ(waitsAsked.size(), static_cast<std::size_t>(WakeAim::MOST_WAITS));
  EXPECT_GE(steadyClock, 0);
  EXPECT_LE(steadyClock, perReading);
}

}  // namespace
