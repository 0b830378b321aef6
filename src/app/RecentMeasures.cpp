#include "app/RecentMeasures.h"

#include <algorithm>

void RecentMeasures::Add(long long value) {
  recent_[next_] = value;
  next_ = (next_ + 1) % KEPT;
  count_ = std::min(count_ + 1, KEPT);
}

long long RecentMeasures::Median() const {
  if (count_ == 0) return 0;
  std::array<long long, KEPT> sorted = recent_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(sorted.begin(), middle, end);
  return *middle;
}

long long RecentMeasures::Most() const {
  if (count_ == 0) return 0;
  return *std::max_element(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(count_));
}
