// The clock's one-second timer, apart from the window procedure so that the skin tool's preview
// ticks the same way.

#include "app/win32/ClockShell.h"

#include "face/TimeSample.h"

void ArmClockTimer(HWND window) {
  SetTimer(window, CLOCK_TIMER_ID, static_cast<UINT>(MillisecondsToNextSecond() + TICK_MARGIN_MS),
           nullptr);
}
