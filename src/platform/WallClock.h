#pragma once
// The system's wall clock, the one the face shows and the ticks are aimed by.

namespace platform {

// A reading of the wall clock: whole seconds since 1970, rounded down (before 1970 too), and the
// nanoseconds past that second, 0 to 999,999,999. Any time the system can report fits.
struct WallTime {
  long long second = 0;
  long nanosecond = 0;
};

WallTime WallClockNow();

}  // namespace platform
