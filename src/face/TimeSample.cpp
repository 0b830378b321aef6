#include "face/TimeSample.h"

#include "platform/LocalTime.h"
#include "platform/OleDate.h"
#include "platform/WallClock.h"

#include <ctime>

namespace {

// The date is not converted for an invalid sample; the returned fields mean something only when
// `ok` is set.
platform::SystemTime ReadBack(const TimeSample& sample, bool* ok) {
  platform::SystemTime time;
  *ok = sample.valid && platform::VariantTimeToSystemTime(sample.date, &time);
  return time;
}

}  // namespace

int TimeSample::Hour() const {
  bool ok = false;
  const platform::SystemTime time = ReadBack(*this, &ok);
  return ok ? time.wHour : -1;
}

int TimeSample::Minute() const {
  bool ok = false;
  const platform::SystemTime time = ReadBack(*this, &ok);
  return ok ? time.wMinute : -1;
}

int TimeSample::Second() const {
  bool ok = false;
  const platform::SystemTime time = ReadBack(*this, &ok);
  return ok ? time.wSecond : -1;
}

TimeSample SampleFromLocalTime(const std::tm* local) {
  TimeSample sample;
  if (local == nullptr) return sample;

  platform::SystemTime in;
  in.wYear = static_cast<std::uint16_t>(local->tm_year + 1900);
  in.wMonth = static_cast<std::uint16_t>(local->tm_mon + 1);
  in.wDayOfWeek = static_cast<std::uint16_t>(local->tm_wday);
  in.wDay = static_cast<std::uint16_t>(local->tm_mday);
  in.wHour = static_cast<std::uint16_t>(local->tm_hour);
  in.wMinute = static_cast<std::uint16_t>(local->tm_min);
  in.wSecond = static_cast<std::uint16_t>(local->tm_sec);
  in.wMilliseconds = 0;
  // A year the 16-bit field can't carry would wrap into a plausible one; it is simply invalid.
  const long long year = static_cast<long long>(local->tm_year) + 1900;
  if (year < 0 || year > 65535) return sample;

  double date = 0.0;
  platform::SystemTime back;
  if (!platform::SystemTimeToVariantTime(in, &date) ||
      !platform::VariantTimeToSystemTime(date, &back)) {
    return sample;
  }
  sample.valid = back.wYear == in.wYear && back.wMonth == in.wMonth && back.wDay == in.wDay &&
                 back.wHour == in.wHour && back.wMinute == in.wMinute && back.wSecond == in.wSecond;
  if (sample.valid) sample.date = date;
  return sample;
}

TimeSample SampleAt(std::time_t seconds) {
  std::tm local{};
  const bool converted = platform::ToLocalTime(seconds, &local);
  return SampleFromLocalTime(converted ? &local : nullptr);
}

// The wall clock the ticks are aimed by.
TimeSample SampleTime() {
  return SampleAt(static_cast<std::time_t>(platform::WallClockNow().second));
}
