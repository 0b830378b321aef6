// The Linux tick shows each second's face at its second, composed ahead in the wake before, and
// never early; whatever comes between the two leaves the window showing the face composed whole
// for the second. Driven through a wall clock of the test's own on a real window whose faces are
// read back.

#include "app/qt/SecondTicker.h"

#include "face/DrawClock.h"
#include "face/TimeSample.h"
#include "FaceWindowSeam.h"
#include "platform/qt/FaceWindow.h"
#include "SkinFiles.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr long long SECOND = 1'000'000'000;  // the wall clock's units
constexpr long long MS = 1'000'000;
// 2025-12-31 23:59:58 UTC: the first ticks cross a minute, an hour and a day.
constexpr long long START = 1'767'225'598;

long long wallClock = 0;
long long ReadWallClock() { return wallClock; }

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

class TickAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSkin(ReadSkinAt(FixtureSkin("Small")));
    wallClock = START * SECOND + 300 * MS;
    Wake(wallClock, true);
  }
  void TearDown() override { ReleaseSkinImages(clock_.CurrentSkin); }

  platform::FaceWindow& Face() const { return *platform::FaceWindowOf(clock_.window); }

  // As the loading of a skin does: sized, and drawn at once for the test's time.
  void UseSkin(SkinRecord skin) {
    ReleaseSkinImages(clock_.CurrentSkin);
    clock_.CurrentSkin = std::move(skin);
    ASSERT_TRUE(HasFace(clock_.CurrentSkin));
    clock_.window.Resize(clock_.CurrentSkin.dialWidth, clock_.CurrentSkin.dialHeight);
    clock_.DrawAt(SampleAt(wallClock / SECOND));
  }

  // One wake with the wall clock at `at`; after it the window shows the face of the second the
  // wall clock is in, pixel for pixel, and the next second's waits composed ahead.
  void Wake(long long at, bool redraw = false) {
    wallClock = at;
    ticker_.Tick(redraw);
    EXPECT_EQ(FirstDifference(at / SECOND), -1)
        << "woken " << at % SECOND / MS << " ms past " << at / SECOND % 86400 << " s of the day";
    EXPECT_TRUE(platform::FaceWindowSeam::ComposedAhead(Face()));
  }

  // The first pixel where the window's face differs from the skin's face composed whole for the
  // second; -1 when none.
  long FirstDifference(long long second) const {
    const TimeSample time = SampleAt(static_cast<std::time_t>(second));
    return ::FirstDifference(window_, clock_.CurrentSkin, time.Hour(), time.Minute(),
                             time.Second());
  }

  ZoneForTest zone_{"UTC0"};
  TestWindow window_{30, 40, 10, 10};
  Clock clock_ = ClockOn(window_);
  SecondTicker ticker_{clock_, ReadWallClock};
};

TEST_F(TickAhead, EachSecondIsComposedInTheWakeBeforeAndShownAtItNeverEarly) {
  for (int tick = 0; tick < 75; ++tick) {
    const long long second = wallClock / SECOND + 1;
    const std::uint64_t shown = window_.FaceKey();
    const std::uint64_t ahead = platform::FaceWindowSeam::ShownAhead(Face());
    // A wake still inside the second shown (the timer read before its time) shows nothing and
    // keeps the next face.
    Wake(second * SECOND - 1);
    EXPECT_EQ(window_.FaceKey(), shown) << "a face shown before its second";
    // At the second: the face composed ahead, once.
    Wake(second * SECOND + 2 * MS);
    ASSERT_EQ(window_.FaceKey(), shown + 1) << tick;
    EXPECT_EQ(platform::FaceWindowSeam::ShownAhead(Face()), ahead + 1) << tick;
  }
}

// What may come between the wake that composed the next second's face and that second: each
// leaves the window showing the current second's face, composed at once where the one composed
// ahead no longer fits, and the ticks after it composed ahead again.
TEST_F(TickAhead, WhatComesBetweenComposeAndSecondLeavesNoStaleFace) {
  ThemeSkins skins;
  const std::wstring moved = skins.AddSmallWithSecondPivotMoved();
  ASSERT_FALSE(moved.empty());
  const struct {
    const char* what;
    // Called with the second the face was composed ahead for; leaves it to the case to wake.
    std::function<void(long long)> between;
    // Whether that face may still be shown.
    bool aheadShown;
  } cases[] = {
      // The kernel's cancel-on-set is a redraw at the set clock.
      {"the wall clock stepped an hour on",
       [&](long long s) { Wake(s * SECOND + 3600 * SECOND, true); }, false},
      // A whole day earlier the face is the same one.
      {"the wall clock stepped a day back",
       [&](long long s) { Wake(s * SECOND - 86400 * SECOND + 700 * MS, true); }, true},
      {"a wake two seconds late", [&](long long s) { Wake(s * SECOND + 2 * SECOND + 5 * MS); },
       false},
      {"the time zone changed",
       [&](long long s) {
         ZoneForTest::Set("IST-5:30");
         Wake(s * SECOND + MS);
       },
       false},
      {"a skin of another size",
       [&](long long s) {
         UseSkin(ReadSkinAt(FixtureSkin("Large")));
         Wake(s * SECOND + MS);
       },
       false},
      {"a skin of the same size",
       [&](long long s) {
         UseSkin(ReadSkinAt(skins.Folder(moved)));
         Wake(s * SECOND + MS);
       },
       false},
      // As a redraw for the system's own time does, which need not be the test's.
      {"a redraw of another time",
       [&](long long s) {
         clock_.DrawAt(SampleAt(s + 1800 + 17));
         Wake(s * SECOND + MS);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const long long next = wallClock / SECOND + 1;
    const std::uint64_t ahead = platform::FaceWindowSeam::ShownAhead(Face());
    c.between(next);
    EXPECT_EQ(platform::FaceWindowSeam::ShownAhead(Face()), ahead + (c.aheadShown ? 1 : 0));
    // The ticks go on composed ahead.
    for (int wake = 0; wake < 3; ++wake) {
      const std::uint64_t before = platform::FaceWindowSeam::ShownAhead(Face());
      Wake((wallClock / SECOND + 1) * SECOND + 3 * MS);
      EXPECT_EQ(platform::FaceWindowSeam::ShownAhead(Face()), before + 1);
    }
  }
}

// A change larger than what is held ahead waits for its second and is composed then, a part at
// a time; what the window holds meanwhile stays within a part.
TEST_F(TickAhead, AChangeTooLargeToHoldAheadIsComposedAtItsSecond) {
  platform::FaceWindow& face = Face();
  platform::FaceWindowSeam::SetPartPixels(face, 64);
  platform::FaceWindowSeam::SetAheadPixels(face, 64);
  // The face composed ahead before goes with a redraw.
  ticker_.Tick(true);
  for (int tick = 0; tick < 5; ++tick) {
    const std::uint64_t ahead = platform::FaceWindowSeam::ShownAhead(face);
    wallClock = (wallClock / SECOND + 1) * SECOND + MS;
    ticker_.Tick(false);
    EXPECT_EQ(FirstDifference(wallClock / SECOND), -1) << tick;
    EXPECT_EQ(platform::FaceWindowSeam::ShownAhead(face), ahead);
    EXPECT_FALSE(platform::FaceWindowSeam::ComposedAhead(face));
    EXPECT_LE(platform::FaceWindowSeam::OwnFaceBytes(face), 4u * 64) << tick;
  }
}

}  // namespace
