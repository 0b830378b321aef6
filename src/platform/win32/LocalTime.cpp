#include "platform/LocalTime.h"

namespace platform {

// The runtime's own localtime; the shell takes up a new zone when the system announces one.
bool ToLocalTime(std::time_t time, std::tm* local) {
  const std::tm* converted = std::localtime(&time);
  if (converted == nullptr) return false;
  *local = *converted;
  return true;
}

}  // namespace platform
