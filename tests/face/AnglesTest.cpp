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
    ::testing::Values(AngleCase{0, 0, 0, 0.0f, 0.0f, 0.0f}, AngleCase{12, 0, 0, 0.0f, 0.0f, 0.0f},
                      AngleCase{3, 0, 0, 90.0f, 0.0f, 0.0f},
                      AngleCase{6, 30, 0, 195.0f, 180.0f, 0.0f},
                      AngleCase{10, 10, 30, 305.0f, 63.0f, 180.0f},
                      AngleCase{13, 20, 15, 40.0f, 121.5f, 90.0f},
                      AngleCase{15, 45, 0, 112.5f, 270.0f, 0.0f},
                      AngleCase{23, 59, 59, 359.5f, 359.899994f, 354.0f},
                      // Not valid time: all three read -1.
                      AngleCase{-1, -1, -1, -30.5f, -6.1f, -6.0f}));

TEST(Angles, MinuteAngleIsRoundedFromDouble) {
  // 359.9 has no exact float; the nearest is 359.899994, reached by one rounding from double.
  EXPECT_EQ(AnglesFor(23, 59, 59).minute, static_cast<float>(359.9));
  EXPECT_NE(AnglesFor(23, 59, 59).minute, 359.9f + 0.0001f);
}

}  // namespace
