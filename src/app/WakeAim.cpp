#include "app/WakeAim.h"

#include <algorithm>
#include <cstdlib>

bool WakeAim::WaitsExactly() const {
  // Untried waits are tried: one that ends late shows it at once.
  return wait_ != nullptr && (waits_.Empty() || waits_.Median() <= EXACT);
}

long long WakeAim::Lead() const {
  if (timer_.Empty()) return std::min(FIRST_LEAD, Farthest());
  return std::min(std::max(0LL, timer_.Most()) + MARGIN, Farthest());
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
    if (Measures(late)) waits_.Add(std::llabs(late));
  }
  for (;;) {
    const long long rest = due - now_();
    if (rest <= 0) return true;
    if (rest > MOST_SPIN) return false;
  }
}
