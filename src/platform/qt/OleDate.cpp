#include "platform/OleDate.h"

#include <cmath>

// Our own conversion with the Windows rules: day 0 is 1899-12-30, the fraction is the time of day,
// and before day 0 the fraction still counts forward from the start of the (negative) day, so
// -1.25 is 1899-12-29 06:00. Years 100 to 9999 only.

namespace platform {

namespace {

constexpr int FIRST_YEAR = 100;
constexpr int LAST_YEAR = 9999;
constexpr long long SECONDS_PER_DAY = 86400;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days from 0001-01-01 (proleptic Gregorian) to the given date.
long long DayNumber(int year, int month, int day) {
  const long long y = year - 1;
  long long n = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) n += DaysInMonth(year, m);
  return n + day - 1;
}

const long long EPOCH = DayNumber(1899, 12, 30);

void CivilFromDayNumber(long long n, int* year, int* month, int* day) {
  // 400 years hold exactly 146097 days; walk down from there without floating point.
  long long y = (n / 146097) * 400 + 1;
  n %= 146097;
  while (true) {
    const long long length = IsLeap(static_cast<int>(y)) ? 366 : 365;
    if (n < length) break;
    n -= length;
    ++y;
  }
  int m = 1;
  while (n >= DaysInMonth(static_cast<int>(y), m)) {
    n -= DaysInMonth(static_cast<int>(y), m);
    ++m;
  }
  *year = static_cast<int>(y);
  *month = m;
  *day = static_cast<int>(n) + 1;
}

}  // namespace

bool SystemTimeToVariantTime(const SystemTime& t, double* date) {
  if (t.wYear < FIRST_YEAR || t.wYear > LAST_YEAR || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) {
    return false;
  }
  const long long days = DayNumber(t.wYear, t.wMonth, t.wDay) - EPOCH;
  const double fraction = (t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond) / SECONDS_PER_DAY;
  *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  return true;
}

bool VariantTimeToSystemTime(double date, SystemTime* time) {
  if (!std::isfinite(date) || date <= -657435.0 || date >= 2958466.0) return false;
  long long days = static_cast<long long>(std::trunc(date));
  long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * SECONDS_PER_DAY);
  if (seconds >= SECONDS_PER_DAY) {
    seconds -= SECONDS_PER_DAY;
    ++days;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDayNumber(days + EPOCH, &year, &month, &day);
  if (year < FIRST_YEAR || year > LAST_YEAR) return false;
  SystemTime out;
  out.wYear = static_cast<std::uint16_t>(year);
  out.wMonth = static_cast<std::uint16_t>(month);
  out.wDay = static_cast<std::uint16_t>(day);
  // 1899-12-30 was a Saturday (6, with Sunday 0).
  out.wDayOfWeek = static_cast<std::uint16_t>(((days % 7) + 7 + 6) % 7);
  out.wHour = static_cast<std::uint16_t>(seconds / 3600);
  out.wMinute = static_cast<std::uint16_t>(seconds / 60 % 60);
  out.wSecond = static_cast<std::uint16_t>(seconds % 60);
  *time = out;
  return true;
}

}  // namespace platform
