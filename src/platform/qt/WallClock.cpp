#include "platform/WallClock.h"

#include <ctime>

namespace platform {

// The kernel's own form, seconds and nanoseconds apart: no product of them can overflow.
WallTime WallClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_nsec)};
}

}  // namespace platform
