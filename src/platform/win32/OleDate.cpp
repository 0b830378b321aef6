/*
 * Converts between SystemTime and the double of an OLE Automation date by copying each field into
 * or out of a SYSTEMTIME and letting the Windows function do the arithmetic.
 */
#include "platform/OleDate.h"

#include <windows.h>
#include <oleauto.h>

namespace platform {

static_assert(sizeof(SystemTime) == sizeof(SYSTEMTIME), "SystemTime mirrors SYSTEMTIME");

bool SystemTimeToVariantTime(const SystemTime& time, double* date) {
  SYSTEMTIME native{time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                    time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
  return ::SystemTimeToVariantTime(&native, date) != 0;
}

bool VariantTimeToSystemTime(double date, SystemTime* time) {
  SYSTEMTIME native{};
  // On failure the caller's *time keeps its old value.
  if (::VariantTimeToSystemTime(date, &native) == 0) return false;
  *time = {native.wYear, native.wMonth,  native.wDayOfWeek, native.wDay,
           native.wHour, native.wMinute, native.wSecond,    native.wMilliseconds};
  return true;
}

}  // namespace platform
