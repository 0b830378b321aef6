#pragma once
// The last few readings of a measure, for a figure that follows what the running system does
// lately: how long the prepares of a face take, how late the timer and the short waits come.

#include <array>
#include <cstddef>

class RecentMeasures {
 public:
  static constexpr std::size_t KEPT = 9;

  // One more reading; the oldest of KEPT goes.
  void Add(long long value);
  bool Empty() const { return count_ == 0; }
  // The middle reading, the upper of the two for an even count; 0 for none.
  long long Median() const;
  // The largest reading; 0 for none.
  long long Most() const;

 private:
  std::array<long long, KEPT> recent_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};
