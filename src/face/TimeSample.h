#pragma once
// One reading of the local time, shared by all three needles so they always agree.

#include <ctime>

class TimeSample {
 public:
  // Valid only when the local time converts to the OLE Automation date form and back unchanged.
  bool valid = false;
  double date = 0.0;

  // Each reads -1 when the sample is not valid or the date does not convert back.
  int Hour() const;
  int Minute() const;
  int Second() const;
};

// Now, from the calendar time and the local time zone.
TimeSample SampleTime();

// A whole second of the calendar time (seconds since 1970), as SampleTime reads it then.
TimeSample SampleAt(std::time_t seconds);

// The sample a given local broken-down time makes; null stands for a failed conversion.
TimeSample SampleFromLocalTime(const std::tm* local);
