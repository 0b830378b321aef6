#include "face/DrawClock.h"

#include <gtest/gtest.h>

namespace {

struct AngleCase {
  int hour, minute, second;
  float hourAngle, minuteAngle, secondAngle;
};

void PrintTo(const AngleCase& c, std::ostream* os) {
  *os << c.hour << ':' << c.minute << ':' << c.second;
}

class Angles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angles, MatchTheFaceTable) {
  const AngleCase& c = GetParam();
  const NeedleAngles a = AnglesFor(c.hour, c.minute, c.second);
  // Exact: each angle is rounded once to single precision, so equality is the contract.
  EXPECT_EQ(a.hour, c.hourAngle);
  EXPECT_EQ(a.minute, c.minuteAngle);
  EXPECT_EQ(a.second, c.secondAngle);
}

INSTANTIATE_TEST_SUITE_P(
    LocalTimes, Angles,
    ::testing::Values(
        AngleCase{0, 0, 0, 0.0f, 0.0f, 0.0f}, AngleCase{12, 0, 0, 0.0f, 0.0f, 0.0f},
        AngleCase{3, 0, 0, 90.0f, 0.0f, 0.0f}, AngleCase{6, 30, 0, 195.0f, 180.0f, 0.0f},
        AngleCase{10, 10, 30, 305.0f, 63.0f, 180.0f}, AngleCase{13, 20, 15, 40.0f, 121.5f, 90.0f},
        AngleCase{15, 45, 0, 112.5f, 270.0f, 0.0f},
        AngleCase{23, 59, 59, 359.5f, 359.899994f, 354.0f},
        // Formed in float arithmetic these come out otherwise: minute 0.100000009,
        // hour 62.9999962, hour 120.500008, minute 60.2000046.
        AngleCase{0, 0, 1, 0.0f, 0.100000001f, 6.0f}, AngleCase{2, 6, 0, 63.0f, 36.0f, 0.0f},
        AngleCase{4, 1, 0, 120.5f, 6.0f, 0.0f}, AngleCase{9, 10, 2, 275.0f, 60.2000008f, 12.0f},
        // Not valid time: all three read -1.
        AngleCase{-1, -1, -1, -30.5f, -6.1f, -6.0f}));

TEST(Angles, MinuteAngleIsRoundedFromDouble) {
  // A second past twelve: the float nearest 0.1 from one rounding of the double sum; the same
  // sum in float arithmetic lands a step above it.
  const float inFloat = (1 / 60.0f) * 6.0f;
  EXPECT_EQ(AnglesFor(0, 0, 1).minute, static_cast<float>(0.1));
  EXPECT_NE(AnglesFor(0, 0, 1).minute, inFloat);
}

}  // namespace
