// The tick's plan on each platform's own clock window, in both of its ways of preparing ahead:
// each second's face is prepared before its second and shown at it, never early, and whatever
// comes between leaves the window showing the face composed whole for the current second. Driven
// through a wall clock of the test's own; the faces are read back from the window.

#include "app/TickPlan.h"

#include "face/DrawClock.h"
#include "face/TimeSample.h"
#include "platform/FaceFrame.h"
#include "ForwardingWindow.h"
#include "SkinFiles.h"
#include "TestWindow.h"
#include "WallTimes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Ahead = TickPlan::Ahead;

constexpr long long MS = 1'000'000;
// 2025-12-31 23:59:58 UTC: the first ticks cross a minute, an hour and a day.
constexpr long long START = 1'767'225'598;

// The test's wall clock, moved on by `step` nanoseconds at every reading.
WallTime wallClock;
long long step = 0;
WallTime ReadWallClock() {
  const WallTime now = wallClock;
  wallClock = At(wallClock.second, wallClock.nanosecond + step);
  return now;
}

// A clock window that passes every frame on to the test's real window and notes what it was
// asked to do: whether a Show is of the very frame prepared last, the one a window hands over
// without painting it again.
class Watched : public ForwardingWindow {
 public:
  using ForwardingWindow::ForwardingWindow;
  void Show(const platform::FaceFrame& frame) override {
    ++shown;
    if (prepared && Same(*prepared, frame.Placed())) ++shownPrepared;
    prepared.reset();
    ForwardingWindow::Show(frame);
  }
  void Prepare(const platform::FaceFrame& frame) override {
    ++prepares;
    prepared = frame.Placed();
    if (onPrepare) onPrepare();
    ForwardingWindow::Prepare(frame);
  }

  int shown = 0;
  int shownPrepared = 0;
  int prepares = 0;
  std::optional<std::vector<raster::PlacedDraw>> prepared;
  std::function<void()> onPrepare;

 private:
  static bool Same(const std::vector<raster::PlacedDraw>& a,
                   const std::vector<raster::PlacedDraw>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!a[i].SameAs(b[i])) return false;
    }
    return true;
  }
};

#ifndef _WIN32
// The zone the faces are read in, for one test.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* saved = std::getenv("TZ")) saved_ = saved;
    Set(zone);
  }
  ~ZoneForTest() {
    if (saved_) {
      Set(saved_->c_str());
    } else {
      unsetenv("TZ");
    }
  }
  static void Set(const char* zone) { setenv("TZ", zone, 1); }

 private:
  std::optional<std::string> saved_;
};
#endif

// A real window, its clock and a plan preparing ahead one way or the other.
class OnAWindow : public ::testing::Test {
 protected:
  explicit OnAWindow(Ahead ahead) : plan_(clock_, ReadWallClock, ahead) {}

  void SetUp() override {
    step = 0;
    UseSkin(ReadSkinAt(FixtureSkin("Small")));
    wallClock = At(START, 300 * MS);
    Wake(wallClock, true);
  }
  void TearDown() override { ReleaseSkinImages(clock_.CurrentSkin); }

  // As the loading of a skin does: sized, and drawn at once for the test's time.
  void UseSkin(SkinRecord skin) {
    ReleaseSkinImages(clock_.CurrentSkin);
    clock_.CurrentSkin = std::move(skin);
    ASSERT_TRUE(HasFace(clock_.CurrentSkin));
    watched_.Resize(clock_.CurrentSkin.dialWidth, clock_.CurrentSkin.dialHeight);
    clock_.DrawAt(SampleAt(static_cast<std::time_t>(wallClock.second)));
  }

  // One wake with the wall clock at `at`; after it the window shows the face of the second the
  // wall clock is in (or `shown`).
  void Wake(WallTime at, bool redraw = false, bool mayPrepare = true,
            std::optional<long long> shown = {}) {
    wallClock = at;
    due_ = plan_.Wake(redraw, mayPrepare);
    EXPECT_EQ(FirstDifference(shown.value_or(at.second)), -1)
        << "woken " << at.nanosecond / MS << " ms past " << at.second % 86400 << " s of the day";
  }

  // To the wake at the next whole second, through the wake the lead before it where there is
  // one: that one prepares the second's face and shows nothing, and so does a wake just before
  // the second.
  void ToTheNextSecond(long long pastIt = 2 * MS) {
    const long long next = wallClock.second + 1;
    const int shown = watched_.shown;
    if (due_.nanosecond != 0) {
      ASSERT_EQ(due_.second, next - 1);
      ASSERT_GE(NanosecondsBetween(due_, At(next)), 0);
      ASSERT_LE(NanosecondsBetween(due_, At(next)), PrepareLead::MOST);
      const int prepares = watched_.prepares;
      Wake(due_);
      EXPECT_EQ(watched_.prepares, prepares + 1);
      EXPECT_EQ(watched_.shown, shown) << "a face shown before its second";
    }
    ASSERT_EQ(due_.second, next);
    ASSERT_EQ(due_.nanosecond, 0);
    Wake(At(next, -1));
    EXPECT_EQ(watched_.shown, shown) << "a face shown before its second";
    Wake(At(next, pastIt));
  }

  // The first pixel where the window's face differs from the skin's face composed whole for the
  // second; -1 when none.
  long FirstDifference(long long second) const {
    const TimeSample time = SampleAt(static_cast<std::time_t>(second));
    return ::FirstDifference(window_, clock_.CurrentSkin, time.Hour(), time.Minute(),
                             time.Second());
  }

#ifndef _WIN32
  ZoneForTest zone_{"UTC0"};
#endif
  TestWindow window_{30, 40, 10, 10};
  Watched watched_{*window_.Window()};
  Clock clock_ = [this] {
    Clock clock;
    clock.window = &watched_;
    return clock;
  }();
  TickPlan plan_;
  WallTime due_;
};

class TickPlanOnAWindow : public OnAWindow, public ::testing::WithParamInterface<Ahead> {
 protected:
  TickPlanOnAWindow() : OnAWindow(GetParam()) {}
};

// Where the next second's face is prepared in a wake of its own, the lead before the second.
class PreparedBeforeItsSecond : public OnAWindow {
 protected:
  PreparedBeforeItsSecond() : OnAWindow(Ahead::BEFORE_ITS_SECOND) {}
};

TEST_P(TickPlanOnAWindow, EachSecondIsPreparedBeforeItAndShownAtItNeverEarly) {
  for (int tick = 0; tick < 70; ++tick) {
    const int shown = watched_.shown;
    const int shownPrepared = watched_.shownPrepared;
    ToTheNextSecond();
    // At the second: the face prepared for it, once.
    ASSERT_EQ(watched_.shown, shown + 1) << tick;
    EXPECT_EQ(watched_.shownPrepared, shownPrepared + 1) << tick;
  }
}

// What may come between the wake that prepared the next second's face and that second: each
// leaves the window showing the current second's face, and the ticks after it are prepared ahead
// again.
TEST_P(TickPlanOnAWindow, WhatComesBetweenPrepareAndSecondLeavesNoStaleOrEarlyFace) {
  ThemeSkins skins;
  const std::wstring moved = skins.AddSmallWithSecondPivotMoved();
  ASSERT_FALSE(moved.empty());
  const struct {
    const char* what;
    // Called with the second the face was prepared for; leaves it to the case to wake.
    std::function<void(long long)> between;
  } cases[] = {
      // Linux's timer ends its wait when the clock is set: a redraw at the set clock.
      {"the wall clock set an hour on", [&](long long s) { Wake(At(s + 3600), true); }},
      {"the wall clock stepped an hour on", [&](long long s) { Wake(At(s + 3600, MS)); }},
      {"the wall clock set a day back", [&](long long s) { Wake(At(s - 86400, 700 * MS), true); }},
      {"the wall clock stepped a day back", [&](long long s) { Wake(At(s - 86400, 700 * MS)); }},
      {"the wall clock stepped a second back", [&](long long s) { Wake(At(s - 2, 500 * MS)); }},
      {"a wake two seconds late", [&](long long s) { Wake(At(s + 2, 5 * MS)); }},
#ifndef _WIN32
      {"the time zone changed",
       [&](long long s) {
         ZoneForTest::Set("IST-5:30");
         Wake(At(s, MS));
       }},
#endif
      {"a skin of another size",
       [&](long long s) {
         UseSkin(ReadSkinAt(FixtureSkin("Large")));
         Wake(At(s, MS));
       }},
      {"a skin of the same size",
       [&](long long s) {
         UseSkin(ReadSkinAt(skins.Folder(moved)));
         Wake(At(s, MS));
       }},
      // As a redraw for the system's own time does, which need not be the test's.
      {"a redraw of another time",
       [&](long long s) {
         clock_.DrawAt(SampleAt(static_cast<std::time_t>(s + 1800 + 17)));
         Wake(At(s, MS));
       }},
      // The face prepared, drawn at its second before the wake: the window takes it then.
      {"a draw at the second, before the wake",
       [&](long long s) {
         wallClock = At(s, MS);
         clock_.DrawAt(SampleAt(static_cast<std::time_t>(s)));
         Wake(At(s, 2 * MS));
       }},
      // A menu's or a move's own loop: no face prepared, each shown at its second.
      {"a menu opened",
       [&](long long s) {
         const int prepares = watched_.prepares;
         Wake(At(s, 5 * MS), false, false);
         Wake(At(s + 1, 5 * MS), false, false);
         EXPECT_EQ(watched_.prepares, prepares);
         Wake(At(s + 1, 6 * MS));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Up to the wake that prepared the next second's face.
    ToTheNextSecond();
    if (due_.nanosecond != 0) Wake(due_);
    ASSERT_TRUE(watched_.prepared.has_value());
    c.between(wallClock.second + 1);
    EXPECT_EQ(FirstDifference(wallClock.second), -1);
    // The ticks go on, each second's face prepared ahead.
    for (int wake = 0; wake < 3; ++wake) {
      const int shownPrepared = watched_.shownPrepared;
      ToTheNextSecond();
      EXPECT_EQ(watched_.shownPrepared, shownPrepared + 1) << wake;
    }
  }
}

// A wall clock stepped just before the wake ahead of a second leaves the face shown until the
// stepped clock's next second, prepared then, rather than two faces in the lead's time.
TEST_F(PreparedBeforeItsSecond, AClockSteppedWithinTheLeadShowsTheNewTimeAtItsNextSecond) {
  for (const long long jump : {3600LL, -86400LL, 7LL}) {
    SCOPED_TRACE(jump);
    ToTheNextSecond();
    const long long shown = wallClock.second;
    const int faces = watched_.shown;
    Wake(At(due_.second + jump, due_.nanosecond), false, true, shown);
    EXPECT_EQ(watched_.shown, faces);
    EXPECT_EQ(due_.second, wallClock.second + 1);
    EXPECT_EQ(due_.nanosecond, 0);
    Wake(due_);
    EXPECT_EQ(watched_.shown, faces + 1);
  }
}

TEST_F(PreparedBeforeItsSecond, APrepareThatEndsPastItsSecondIsShownAtOnce) {
  ToTheNextSecond();
  const long long next = wallClock.second + 1;
  const int shown = watched_.shown;
  // The wake due 2 ms before the second, and a prepare that takes 3 ms.
  watched_.onPrepare = [] { wallClock = At(wallClock.second, wallClock.nanosecond + 3 * MS); };
  Wake(At(next, -2 * MS), false, true, next);
  watched_.onPrepare = nullptr;
  EXPECT_EQ(watched_.shown, shown + 1);
  // The lead has grown to take that prepare in: the next wake ahead is due earlier.
  EXPECT_EQ(due_.second, next);
  EXPECT_GT(NanosecondsBetween(due_, At(next + 1)), 3 * MS);
}

INSTANTIATE_TEST_SUITE_P(Ways, TickPlanOnAWindow,
                         ::testing::Values(Ahead::AFTER_SHOWING, Ahead::BEFORE_ITS_SECOND),
                         [](const ::testing::TestParamInfo<Ahead>& way) {
                           return way.param == Ahead::AFTER_SHOWING ? "AfterShowing"
                                                                    : "BeforeItsSecond";
                         });

TEST(PrepareLead, HalfTheRecentPreparesDecideWithinBounds) {
  constexpr long long M = MS;
  const struct {
    std::vector<long long> took;
    long long lead;
  } cases[] = {
      {{}, PrepareLead::FIRST},
      {{3 * M}, 8 * M},
      // A few slow ones among quick ones do not move it.
      {{M, M, M, M, M, 90 * M, 90 * M, 90 * M, 90 * M}, 4 * M},
      // Only the last nine count.
      {{90 * M, 90 * M, 90 * M, 90 * M, 90 * M, M, M, M, M, M}, 4 * M},
      {{150 * M, 150 * M, 150 * M}, PrepareLead::MOST},
      // A wake before its time counts as no time, one past all bounds as the most.
      {{-5 * M}, PrepareLead::SLACK},
      {{LLONG_MAX, LLONG_MAX}, PrepareLead::MOST},
  };
  for (const auto& c : cases) {
    PrepareLead lead;
    for (const long long took : c.took) lead.Add(took);
    EXPECT_EQ(lead.Lead(), c.lead) << c.took.size() << " prepares";
  }
}

// Any reading the system can give: before 1970, far past 2262 and at the ends of 64 bits.
TEST(WallTime, ArithmeticHoldsAtTheExtremes) {
  const struct {
    WallTime from;
    WallTime to;
    long long between;
  } cases[] = {
      {{0, 0}, {1, 5}, 1'000'000'005},
      {{-1, 999'999'999}, {0, 0}, 1},
      {{9'300'000'000, 0}, {9'300'000'001, 1}, 1'000'000'001},
      {{LLONG_MAX, 0}, {LLONG_MAX, 999'999'999}, 999'999'999},
      {{LLONG_MIN, 0}, {LLONG_MAX, 0}, LLONG_MAX},
      {{LLONG_MAX, 0}, {LLONG_MIN, 0}, LLONG_MIN},
      {{0, 0}, {10'000'000'000, 0}, LLONG_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NanosecondsBetween(c.from, c.to), c.between) << c.from.second << " " << c.to.second;
  }
  EXPECT_EQ(WholeSecondAfter({LLONG_MAX, 5}).second, LLONG_MAX);
  EXPECT_EQ(WholeSecondAfter({-1, 5}).second, 0);
  EXPECT_EQ(Before({LLONG_MIN, 5}, 10).second, LLONG_MIN);
  const WallTime early = Before({7, 1'000}, 2'000);
  EXPECT_EQ(early.second, 6);
  EXPECT_EQ(early.nanosecond, 999'999'000);
}

// A plan woken at the ends of the wall clock shows a face (of a time it cannot name) and asks for
// a wake at a second there is, in both ways.
TEST(WallTime, APlanWokenAtTheEndsOfTimeGoesOn) {
  for (const Ahead ahead : {Ahead::AFTER_SHOWING, Ahead::BEFORE_ITS_SECOND}) {
    for (const WallTime at : {WallTime{LLONG_MAX, 999'000'000}, WallTime{LLONG_MIN, 0},
                              WallTime{9'300'000'000, 500'000'000}}) {
      TestWindow window(30, 40, 10, 10);
      Clock clock = ClockOn(window);
      clock.CurrentSkin = ReadSkinAt(FixtureSkin("Small"));
      ASSERT_TRUE(HasFace(clock.CurrentSkin));
      step = 0;
      wallClock = at;
      TickPlan plan(clock, ReadWallClock, ahead);
      const WallTime due = plan.Wake(true);
      EXPECT_GE(NanosecondsBetween(at, due), 0) << at.second;
      EXPECT_NE(window.FaceKey(), 0u) << at.second;
      wallClock = due;
      plan.Wake(false);
      ReleaseSkinImages(clock.CurrentSkin);
    }
  }
}

}  // namespace
