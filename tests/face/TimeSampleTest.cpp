#include "face/TimeSample.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

// tm counts years from 1900 and months from 0, so 2026 and 6 are stored as 126 and 5. Nothing
// normalises the result: February 30 stays February 30 and reaches the conversion as an impossible
// date.
std::tm Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

struct ValidityCase {
  int year, month, day, hour, minute, second;
  bool valid;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValidityCase to be used in failure messages.
void PrintTo(const ValidityCase& c, std::ostream* os) {
  *os << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour << ':' << c.minute << ':'
      << c.second;
}

class SampleValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(SampleValidity, FollowsTheOleDateRange) {
  const ValidityCase& c = GetParam();
  const std::tm local = Local(c.year, c.month, c.day, c.hour, c.minute, c.second);
  const TimeSample sample = SampleFromLocalTime(&local);
  EXPECT_EQ(sample.valid, c.valid);
  if (c.valid) {
    EXPECT_EQ(sample.Hour(), c.hour);
    EXPECT_EQ(sample.Minute(), c.minute);
    EXPECT_EQ(sample.Second(), c.second);
  } else {
    EXPECT_EQ(sample.Hour(), -1);
    EXPECT_EQ(sample.Minute(), -1);
    EXPECT_EQ(sample.Second(), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SampleValidity,
    ::testing::Values(
        ValidityCase{100, 1, 1, 0, 0, 0, true}, ValidityCase{99, 12, 31, 23, 59, 59, false},
        ValidityCase{9999, 12, 31, 23, 59, 59, true}, ValidityCase{10000, 1, 1, 0, 0, 0, false},
        ValidityCase{1899, 12, 30, 0, 0, 0, true},  // day 0 of the form
        ValidityCase{1899, 12, 29, 6, 0, 0, true},  // negative dates count forward
        ValidityCase{1600, 2, 29, 12, 30, 45, true}, ValidityCase{2026, 12, 21, 23, 59, 59, true},
        ValidityCase{2024, 2, 30, 1, 2, 3, false}));

TEST(TimeSample, NoLocalTimeIsNotValid) {
  const TimeSample sample = SampleFromLocalTime(nullptr);
  EXPECT_FALSE(sample.valid);
  EXPECT_EQ(sample.Hour(), -1);
  EXPECT_EQ(sample.Minute(), -1);
  EXPECT_EQ(sample.Second(), -1);
}

TEST(TimeSample, NegativeDateKeepsItsTimeOfDay) {
  // 1899-12-29 06:00 is -1.25: the fraction counts forward from that day's start.
  const std::tm local = Local(1899, 12, 29, 6, 0, 0);
  EXPECT_DOUBLE_EQ(SampleFromLocalTime(&local).date, -1.25);
  const std::tm noon = Local(1900, 1, 1, 12, 0, 0);
  EXPECT_DOUBLE_EQ(SampleFromLocalTime(&noon).date, 2.5);
}

TEST(TimeSample, AllFieldsComeFromOneStoredDate) {
  const std::tm local = Local(2026, 6, 15, 13, 20, 15);
  TimeSample sample = SampleFromLocalTime(&local);
  // Changing the stored date moves every field together: they are read from it, not kept apart.
  sample.date += 1.0 / 24.0 + 1.0 / 1440.0;
  EXPECT_EQ(sample.Hour(), 14);
  EXPECT_EQ(sample.Minute(), 21);
  EXPECT_EQ(sample.Second(), 15);
}

TEST(TimeSample, NowMatchesTheLocalClock) {
  // Bracketed by the clock the sample reads: std::time may come from a coarser kernel clock that
  // lags it by milliseconds, putting a sample taken just after a second boundary out of bounds.
  const auto now = [] {
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  };
  const std::time_t before = now();
  const TimeSample sample = SampleTime();
  const std::time_t after = now();
  ASSERT_TRUE(sample.valid);
  bool matched = false;
  for (std::time_t t = before; t <= after; ++t) {
    const std::tm* local = std::localtime(&t);
    matched = matched || (local->tm_hour == sample.Hour() && local->tm_min == sample.Minute() &&
                          local->tm_sec == sample.Second());
  }
  EXPECT_TRUE(matched);
}

}  // namespace
