#pragma once
// The OLE Automation date form (days since 1899-12-30, time of day as the fraction) that decides
// whether a local time sample is valid. Windows uses the system's conversions; elsewhere ours.

#include <cstdint>

namespace platform {

// Field for field the layout of the Windows SYSTEMTIME record.
struct SystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

// False for a time the form cannot hold (years outside 100 to 9999, fields out of range).
bool SystemTimeToVariantTime(const SystemTime& time, double* date);
bool VariantTimeToSystemTime(double date, SystemTime* time);

}  // namespace platform
