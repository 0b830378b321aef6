#pragma once
// Calendar time to local broken-down time, in the zone currently in force.

#include <ctime>

namespace platform {

// The local time of `time` into *local, as localtime gives it; false when it does not convert.
// A change of the time zone shows at the next call.
bool ToLocalTime(std::time_t time, std::tm* local);

}  // namespace platform
