// The clock's tick on the whole second, apart from the window procedure so that the skin tool's
// preview ticks the same way.

#include "app/win32/SecondTicker.h"

#include <algorithm>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr long long NANOSECONDS_PER_TICK = 100;  // FILETIME's and the waitable timer's unit
constexpr long long NANOSECONDS_PER_MILLISECOND = 1'000'000;

// A high-resolution timer where the system has one (Windows 10 1803 on), a plain one elsewhere.
HANDLE MakeWaitableTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

}  // namespace

SecondTicker::SecondTicker(const Clock& clock, WallClock now)
    : plan_(clock, now, TickPlan::Ahead::BEFORE_ITS_SECOND), now_(now) {
  timer_.Reset(MakeWaitableTimer());
}

void SecondTicker::Start(HWND window) { window_ = window; }

HANDLE SecondTicker::Waitable() const { return modal_ ? nullptr : timer_.Get(); }

void SecondTicker::Tick(bool redraw) {
  const bool waitable = timer_ && !modal_;
  const WallTime due = plan_.Wake(redraw, waitable);
  if (window_ != nullptr) Arm(due);
}

void SecondTicker::Arm(const WallTime& due) {
  const long long wait = std::max(0LL, NanosecondsBetween(now_(), due));
  if (!timer_ || modal_) {
    // Just past the second, so a tick that the system delivers a little early still finds it.
    const long long milliseconds =
        (wait + NANOSECONDS_PER_MILLISECOND - 1) / NANOSECONDS_PER_MILLISECOND + TICK_MARGIN_MS;
    SetTimer(window_, CLOCK_TIMER_ID, static_cast<UINT>(std::min(milliseconds, 2000LL)), nullptr);
    windowTimer_ = true;
    return;
  }
  if (std::exchange(windowTimer_, false)) KillTimer(window_, CLOCK_TIMER_ID);
  // The wait measured afresh from the wall clock, as a relative time (negative): wine turns an
  // absolute one into a wait on its server's clock, which need not be the one the face is drawn
  // from. A change of the clock comes as WM_TIMECHANGE, which aims the wait again.
  LARGE_INTEGER when;
  when.QuadPart = -std::max(1LL, wait / NANOSECONDS_PER_TICK);
  if (!SetWaitableTimer(timer_.Get(), &when, 0, nullptr, nullptr, FALSE)) {
    timer_.Reset();
    Arm(due);
  }
}

void SecondTicker::EnterModal() {
  modal_ = true;
  if (window_ != nullptr) Arm(WholeSecondAfter(now_()));
}

void SecondTicker::LeaveModal() {
  modal_ = false;
  Tick(false);
}

int RunTickingLoop(SecondTicker& ticker) {
  for (;;) {
    const HANDLE timer = ticker.Waitable();
    const DWORD woken = MsgWaitForMultipleObjectsEx(timer != nullptr ? 1 : 0, &timer, INFINITE,
                                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (timer != nullptr && woken == WAIT_OBJECT_0) {
      ticker.Tick(false);
      // Messages that came meanwhile end the next wait at once.
      continue;
    }
    int code = 0;
    if (!DispatchQueued(&code)) return code;
  }
}

bool DispatchQueued(int* quitCode) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      *quitCode = static_cast<int>(message.wParam);
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}
