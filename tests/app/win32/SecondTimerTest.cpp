// The tick composes each second's face before the second and hands it to the window at the
// second, never before; driven here through a wall clock of the test's own, on a real layered
// window whose faces are read back.

#include "app/win32/ClockShell.h"

#include "face/DrawClock.h"
#include "face/TimeSample.h"
#include "platform/win32/ClockWindowWin32.h"
#include "SkinFiles.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr long long SECOND = 10'000'000;  // the wall clock's units, FILETIME's 100 ns
constexpr long long MS = 10'000;
constexpr long long FILETIME_SECONDS_OF_1970 = 11'644'473'600;

// The test's wall clock, advanced by `step` at every reading.
long long wallClock = 0;
long long step = 0;
long long ReadWallClock() {
  const long long now = wallClock;
  wallClock += step;
  return now;
}

class ComposedAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.CurrentSkin = ReadSkinAt(FixtureSkin("Small"));
    ASSERT_TRUE(HasFace(clock_.CurrentSkin));
    clock_.window.Resize(clock_.CurrentSkin.dialWidth, clock_.CurrentSkin.dialHeight);
    step = 0;
    // 23:59:58.300 UTC: the first minute's ticks cross a day, and an hour in any zone.
    wallClock = (FILETIME_SECONDS_OF_1970 + 1'767'225'598) * SECOND + 300 * MS;
    Wake(wallClock, true);
  }
  void TearDown() override { ReleaseSkinImages(clock_.CurrentSkin); }

  // One tick with the wall clock at `at`, as the loop or the window procedure gives it; after
  // it the window shows the face of the second the wall clock is in, pixel for pixel, or of
  // `shown` when given.
  void Wake(long long at, bool redraw = false, long long shown = -1) {
    wallClock = at;
    ticker_.Tick(clock_, redraw);
    const long long second = shown >= 0 ? shown : at / SECOND;
    EXPECT_EQ(FirstDifference(second), -1)
        << "woken " << at % SECOND / MS << " ms past " << at / SECOND % 86400 << " s of the day";
  }

  // The first pixel where the window's face differs from the skin's face composed whole for the
  // second; -1 when none.
  long FirstDifference(long long second) const {
    const TimeSample time = SampleAt(static_cast<std::time_t>(second - FILETIME_SECONDS_OF_1970));
    return ::FirstDifference(window_, clock_.CurrentSkin, time.Hour(), time.Minute(),
                             time.Second());
  }

  // The wake the ticker asks for ahead of the next second, which composes that second's face
  // and shows nothing; then the ticker waits for the whole second.
  void ComposeNext() {
    const long long next = (wallClock / SECOND + 1) * SECOND;
    const long long due = ticker_.Due();
    ASSERT_LT(due, next);
    ASSERT_GE(due, next - ComposeLead::MOST);
    const std::uint64_t shown = window_.FaceKey();
    Wake(due);
    EXPECT_EQ(window_.FaceKey(), shown) << "a face shown before its second";
    ASSERT_EQ(ticker_.Due(), next);
  }

  TestWindow window_{30, 40, 10, 10};
  Clock clock_ = ClockOn(window_);
  SecondTimer ticker_{ReadWallClock};
};

TEST_F(ComposedAhead, EachSecondIsComposedBeforeItAndShownAtItNeverEarly) {
  for (int tick = 0; tick < 70; ++tick) {
    ComposeNext();
    const std::uint64_t shown = window_.FaceKey();
    const long long second = ticker_.Due();
    // A wake a little before the whole second shows nothing yet and waits on.
    Wake(second - 1);
    EXPECT_EQ(window_.FaceKey(), shown);
    ASSERT_EQ(ticker_.Due(), second);
    // At the second: the face composed ahead, once.
    Wake(second);
    ASSERT_EQ(window_.FaceKey(), shown + 1) << tick;
  }
}

// What may come between the compose ahead and its second: each leaves the window showing the
// current second's face, and the second after it shown at its start.
TEST_F(ComposedAhead, WhatComesBetweenComposeAndSecondLeavesNoStaleOrEarlyFace) {
  ThemeSkins skins;
  const std::wstring moved = skins.AddSmallWithSecondPivotMoved();
  ASSERT_FALSE(moved.empty());
  const auto changeSkin = [this](const std::filesystem::path& folder) {
    // As the loading of a skin does, at the test's time.
    clock_.CurrentSkin = ReadSkinAt(folder);
    clock_.window.Resize(clock_.CurrentSkin.dialWidth, clock_.CurrentSkin.dialHeight);
    clock_.DrawAt(
        SampleAt(static_cast<std::time_t>(wallClock / SECOND - FILETIME_SECONDS_OF_1970)));
  };
  const struct {
    const char* what;
    // Called with the second the face was composed for.
    std::function<void(long long)> between;
  } cases[] = {
      {"the wall clock stepped an hour on", [&](long long s) { Wake(s * SECOND + 3600 * SECOND); }},
      {"the wall clock stepped a day back",
       [&](long long s) { Wake(s * SECOND - 86400 * SECOND + 700 * MS); }},
      {"a wake two seconds late", [&](long long s) { Wake(s * SECOND + 2 * SECOND + 5 * MS); }},
      {"a change of the clock", [&](long long s) { Wake(s * SECOND - MS / 2, true); }},
      {"a skin of another size", [&](long long) { changeSkin(FixtureSkin("Large")); }},
      {"a skin of the same size", [&](long long) { changeSkin(skins.Folder(moved)); }},
      // The face composed ahead, drawn again: the window takes it then.
      {"a draw at the second, before the wake",
       [&](long long s) {
         wallClock = s * SECOND + MS;
         clock_.DrawAt(SampleAt(static_cast<std::time_t>(s - FILETIME_SECONDS_OF_1970)));
       }},
      {"a menu opened",
       [&](long long s) {
         ticker_.EnterModal(platform::HandleOf(clock_.window));
         // Its WM_TIMER, just past the second, shows the face composed ahead.
         const std::uint64_t shown = window_.FaceKey();
         Wake(s * SECOND + 5 * MS);
         EXPECT_EQ(window_.FaceKey(), shown + 1);
         // And the next one, composed then.
         Wake(ticker_.Due());
         ticker_.LeaveModal(clock_);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A face composed ahead may wait for its second.
    if (ticker_.Due() % SECOND == 0) Wake(ticker_.Due());
    ComposeNext();
    c.between(ticker_.Due() / SECOND);
    EXPECT_EQ(FirstDifference(wallClock / SECOND), -1);
    // The ticks go on as before: each wake leaves the current second's face.
    for (int wake = 0; wake < 4; ++wake) Wake(ticker_.Due());
  }
}

// A compose that ends after its second has come is shown at once.
// A wall clock stepped just before the wake ahead of a second: the face the window shows stays
// until the stepped clock's next second, composed then, rather than two faces in the lead's time.
TEST_F(ComposedAhead, AClockSteppedWithinTheLeadShowsTheNewTimeAtItsNextSecond) {
  for (const long long jump : {3600 * SECOND, -86400 * SECOND, 7 * SECOND}) {
    SCOPED_TRACE(jump / SECOND);
    if (ticker_.Due() % SECOND == 0) Wake(ticker_.Due());
    const long long shown = wallClock / SECOND;
    const std::uint64_t faces = window_.FaceKey();
    Wake(ticker_.Due() + jump, false, shown);
    EXPECT_EQ(window_.FaceKey(), faces);
    EXPECT_EQ(ticker_.Due(), (wallClock / SECOND + 1) * SECOND);
    Wake(ticker_.Due());
    EXPECT_EQ(window_.FaceKey(), faces + 1);
    Wake(ticker_.Due());
  }
}

TEST_F(ComposedAhead, AComposeThatEndsPastItsSecondIsShownAtOnce) {
  ComposeNext();
  Wake(ticker_.Due());
  const long long next = ticker_.Due() / SECOND + 1;
  const std::uint64_t shown = window_.FaceKey();
  // The wake due 2 ms before the second, on a wall clock that moves on 1 ms at every reading.
  step = MS;
  wallClock = next * SECOND - 2 * MS;
  ticker_.Tick(clock_, false);
  step = 0;
  ASSERT_GE(wallClock, next * SECOND);
  EXPECT_EQ(window_.FaceKey(), shown + 1);
  EXPECT_EQ(FirstDifference(next), -1);
}

TEST(ComposeLead, HalfTheRecentComposesDecideWithinBounds) {
  constexpr long long M = MS;
  const struct {
    std::vector<long long> took;
    long long lead;
  } cases[] = {
      {{}, ComposeLead::FIRST},
      {{3 * M}, 8 * M},
      // A few slow ones among quick ones do not move it.
      {{M, M, M, M, M, 90 * M, 90 * M, 90 * M, 90 * M}, 4 * M},
      // Only the last nine count.
      {{90 * M, 90 * M, 90 * M, 90 * M, 90 * M, M, M, M, M, M}, 4 * M},
      {{150 * M, 150 * M, 150 * M}, ComposeLead::MOST},
      // A wake before its time counts as no time.
      {{-5 * M}, ComposeLead::SLACK},
  };
  for (const auto& c : cases) {
    ComposeLead lead;
    for (const long long took : c.took) lead.Add(took);
    EXPECT_EQ(lead.Lead(), c.lead) << c.took.size() << " composes";
  }
}

}  // namespace
