#pragma once
// When the Windows tick's timer is set to come, on its steady clock, for a test that stands in for
// the timer.

#include "app/win32/SecondTicker.h"

struct SecondTickerSeam {
  static long long ArmedFor(const SecondTicker& ticker) { return ticker.armedFor_; }
};
