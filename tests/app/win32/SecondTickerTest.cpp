// The Windows tick on a real window, its timer stood in for: the test says when the timer came,
// by a wall clock and a steady clock of its own, and the ticker lands the wake on the second with a
// short wait of the test's own. Each second's face is shown once, never before its second, and the
// wake lands on it whether the timer came on time, late or early, whether the wall clock stepped
// between the timer and the second, and while a menu's or a move's loop ticks.

#include "app/win32/SecondTicker.h"

#include "face/TimeSample.h"
#include "platform/FaceFrame.h"
#include "ForwardingWindow.h"
#include "SecondTickerSeam.h"
#include "SkinFiles.h"
#include "TestWindow.h"
#include "WallTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr long long US = 1'000;
constexpr long long MS = 1'000'000;
// 2025-12-31 23:59:58 UTC.
constexpr long long START = 1'767'225'598;

// The two clocks go on together, but for a step of the wall clock.
WallTime wallClock;
long long steadyClock = 0;
long long waitLate = 0;
std::vector<long long> waitsAsked;
// Called once as the next wait ends, then dropped.
std::function<void()> duringWait;

WallTime Later(const WallTime& time, long long nanoseconds) {
  return At(time.second, time.nanosecond + nanoseconds);
}
WallTime ReadWallClock() { return wallClock; }
long long ReadSteadyClock() { return steadyClock; }
void Pass(long long nanoseconds) {
  wallClock = Later(wallClock, nanoseconds);
  steadyClock += nanoseconds;
}
void Wait(long long nanoseconds) {
  waitsAsked.push_back(nanoseconds);
  Pass(nanoseconds + waitLate);
  if (const std::function<void()> step = std::exchange(duringWait, nullptr)) step();
}

// Passes every frame on to the test's window and notes the wall clock at each one shown.
class Watched : public ForwardingWindow {
 public:
  using ForwardingWindow::ForwardingWindow;
  void Show(const platform::FaceFrame& frame) override {
    shownAt.push_back(wallClock);
    ForwardingWindow::Show(frame);
  }

  std::vector<WallTime> shownAt;
};

class Ticker : public ::testing::Test {
 protected:
  void SetUp() override {
    waitLate = 70 * US;
    waitsAsked.clear();
    duringWait = nullptr;
    // The window the ticker's window timer goes to; the face goes to the test window.
    host_ =
        CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    clock_.window = &watched_;
    clock_.CurrentSkin = ReadSkinAt(FixtureSkin("Small"));
    ASSERT_TRUE(HasFace(clock_.CurrentSkin));
    watched_.Resize(clock_.CurrentSkin.dialWidth, clock_.CurrentSkin.dialHeight);
    wallClock = At(START, 300 * MS);
    steadyClock = 5'000 * MS;
    ticker_.Start(host_);
    ticker_.Tick(true);
  }
  void TearDown() override {
    KillTimer(host_, CLOCK_TIMER_ID);
    DestroyWindow(host_);
    ReleaseSkinImages(clock_.CurrentSkin);
  }

  // The timer comes `late` past when it was set for (negative: early), until a face is shown;
  // the wall clock then.
  WallTime TimerComesUntilShown(long long late) {
    const std::size_t shown = watched_.shownAt.size();
    for (int wake = 0; wake < 4 && watched_.shownAt.size() == shown; ++wake) {
      Pass(SecondTickerSeam::ArmedFor(ticker_) + late - steadyClock);
      ticker_.TimerCame();
    }
    EXPECT_EQ(watched_.shownAt.size(), shown + 1) << "faces shown";
    return watched_.shownAt.empty() ? WallTime{} : watched_.shownAt.back();
  }

  // The window shows the face composed whole for the second.
  void ExpectFaceOf(long long second) const {
    const TimeSample time = SampleAt(static_cast<std::time_t>(second));
    EXPECT_EQ(
        FirstDifference(window_, clock_.CurrentSkin, time.Hour(), time.Minute(), time.Second()), -1)
        << "the face of " << second % 86400 << " s of the day";
  }

  static void ExpectOnTheSecond(const WallTime& shown, long long second) {
    EXPECT_EQ(shown.second, second) << shown.nanosecond / US << " us past";
    EXPECT_LE(shown.nanosecond, waitLate) << shown.second - second << " s off";
  }

  TestWindow window_{30, 40, 10, 10};
  Watched watched_{*window_.Window()};
  Clock clock_;
  SecondTicker ticker_{clock_, ReadWallClock, ReadSteadyClock, Wait};
  HWND host_ = nullptr;
};

TEST_F(Ticker, EachFaceLandsOnItsSecondHoweverTheTimerCame) {
  const struct {
    const char* what;
    long long late;
  } cases[] = {
      {"on time", 0},
      {"late by the grain of wine's timer", 700 * US},
      {"early", -4 * MS},
      {"on time again", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    waitsAsked.clear();
    const long long next = wallClock.second + 1;
    ExpectOnTheSecond(TimerComesUntilShown(c.late), next);
    ExpectFaceOf(next);
    for (const long long asked : waitsAsked) EXPECT_LE(asked, WakeAim::MOST_LEAD);
  }
}

// A timer later than the second shows its face at once, and sets the next one earlier.
TEST_F(Ticker, ATimerLateForTheSecondShowsAtOnceAndMovesTheLead) {
  for (int second = 0; second < 3; ++second) TimerComesUntilShown(0);
  const long long next = wallClock.second + 1;
  // The wall clock and the steady one apart by this much.
  const long long apart = NanosecondsBetween(At(0), wallClock) - steadyClock;
  const long long lead =
      NanosecondsBetween(At(0), At(next)) - apart - SecondTickerSeam::ArmedFor(ticker_);
  const WallTime shown = TimerComesUntilShown(lead + 3 * MS);
  ExpectFaceOf(next);
  EXPECT_EQ(NanosecondsBetween(At(next), shown), 3 * MS);
  // The next timer is set a lead of more than that lateness before its second.
  const long long nextLead =
      NanosecondsBetween(At(0), At(next + 1)) - apart - SecondTickerSeam::ArmedFor(ticker_);
  EXPECT_GT(nextLead, 3 * MS);
  ExpectOnTheSecond(TimerComesUntilShown(0), next + 1);
}

// Whole hours and days forward and back, as a time service or a user sets the clock: the stepped
// clock's face is shown once, at the stepped clock's whole second, whether the step came while the
// timer ran or in the final wait.
TEST_F(Ticker, AWallClockSteppedBeforeTheSecondShowsTheNewTimeOnItsSecond) {
  for (const bool inTheFinalWait : {false, true}) {
    for (const long long step : {3600LL, -86400LL, -1LL}) {
      SCOPED_TRACE(testing::Message() << step << (inTheFinalWait ? " in the final wait" : ""));
      TimerComesUntilShown(0);
      waitsAsked.clear();
      // The steady clock goes on as it was.
      const auto stepped = [step] {
        wallClock = At(wallClock.second + step, wallClock.nanosecond);
      };
      if (inTheFinalWait) {
        duringWait = stepped;
      } else {
        stepped();
      }
      const long long next = wallClock.second + 1;
      const WallTime shown = TimerComesUntilShown(0);
      if (inTheFinalWait) {
        ASSERT_EQ(duringWait, nullptr) << "no final wait";
      }
      ExpectOnTheSecond(shown, inTheFinalWait ? next + step : next);
      ExpectFaceOf(shown.second);
      for (const long long asked : waitsAsked) EXPECT_LE(asked, WakeAim::MOST_LEAD);
      // The ticks go on from the stepped clock, each on its second.
      ExpectOnTheSecond(TimerComesUntilShown(0), shown.second + 1);
    }
  }
}

// A menu's or a move's own loop ticks by the window's timer, which lands the same way; nothing is
// prepared meanwhile, and the waitable timer takes over again after it.
TEST_F(Ticker, TicksOfAMenuOrAMoveLoopLandOnTheSecond) {
  ticker_.EnterModal();
  EXPECT_EQ(ticker_.Waitable(), nullptr);
  for (const long long late : {0LL, 1500 * US, -3 * MS}) {
    const long long next = wallClock.second + 1;
    ExpectOnTheSecond(TimerComesUntilShown(late), next);
    ExpectFaceOf(next);
  }
  ticker_.LeaveModal();
  EXPECT_NE(ticker_.Waitable(), nullptr);
  const long long next = wallClock.second + 1;
  ExpectOnTheSecond(TimerComesUntilShown(0), next);
  ExpectFaceOf(next);
}

}  // namespace
