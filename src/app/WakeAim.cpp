#include "app/WakeAim.h"

#include <algorithm>
#include <cstdlib>

void RecentLateness::Add(long long late) {
  recent_[next_] = late;
  next_ = (next_ + 1) % KEPT;
  count_ = std::min(count_ + 1, KEPT);
}

long long RecentLateness::MostLate() const {
  const auto end = recent_.begin() + static_cast<std::ptrdiff_t>(count_);
  return std::max(0LL, *std::max_element(recent_.begin(), end));
}

long long RecentLateness::MedianMiss() const {
  std::array<long long, KEPT> misses{};
  for (std::size_t i = 0; i < count_; ++i) misses[i] = std::llabs(recent_[i]);
  const auto middle = misses.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(misses.begin(), middle, misses.begin() + static_cast<std::ptrdiff_t>(count_));
  return *middle;
}

bool WakeAim::WaitsExactly() const {
  // Untried waits are tried: one that ends late shows it at once.
  return wait_ != nullptr && (waits_.Empty() || waits_.MedianMiss() <= EXACT);
}

long long WakeAim::Lead() const {
  if (timer_.Empty()) return std::min(FIRST_LEAD, Farthest());
  return std::min(timer_.MostLate() + MARGIN, Farthest());
}

namespace {

// A miss larger than the longest final wait is a machine asleep or a thread held up, which says
// nothing of how exactly the system wakes.
bool Measures(long long late) { return late <= WakeAim::MOST_LEAD && late >= -WakeAim::MOST_LEAD; }

}  // namespace

void WakeAim::TimerCame(long long armedFor) {
  const long long late = now_() - armedFor;
  if (Measures(late)) timer_.Add(late);
}

bool WakeAim::Land(long long due) {
  for (int waits = 0; WaitsExactly() && waits < MOST_WAITS; ++waits) {
    const long long rest = due - now_();
    if (rest <= 0) return true;
    if (rest > MOST_LEAD) return false;
    wait_(rest);
    const long long late = now_() - due;
    if (Measures(late)) waits_.Add(late);
  }
  for (;;) {
    const long long rest = due - now_();
    if (rest <= 0) return true;
    if (rest > MOST_SPIN) return false;
  }
}
