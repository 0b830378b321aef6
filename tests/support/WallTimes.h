#pragma once
// Readings of a wall clock a test keeps itself.

#include "platform/WallClock.h"

// The reading `nanoseconds` (of any size or sign) past the whole `second`.
inline platform::WallTime At(long long second, long long nanoseconds = 0) {
  second += nanoseconds / 1'000'000'000;
  nanoseconds %= 1'000'000'000;
  if (nanoseconds < 0) {
    --second;
    nanoseconds += 1'000'000'000;
  }
  return {second, static_cast<long>(nanoseconds)};
}
