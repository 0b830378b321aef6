// The clock's tick on the whole second, apart from the window procedure so that the skin tool's
// preview ticks the same way.

#include "app/win32/SecondTicker.h"

#include <algorithm>
#include <utility>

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

using DelayCall = LONG(NTAPI*)(BOOLEAN, const LARGE_INTEGER*);

// The delay under Sleep, which takes 100 ns units where Sleep takes milliseconds.
DelayCall DelayExecution() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const FARPROC delay = ntdll != nullptr ? GetProcAddress(ntdll, "NtDelayExecution") : nullptr;
  return reinterpret_cast<DelayCall>(reinterpret_cast<void*>(delay));
}

}  // namespace

long long SteadyNow() {
  static const long long frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  // In two steps, so that a count of years at a high frequency does not overflow.
  const long long seconds = count.QuadPart / frequency;
  return seconds * 1'000'000'000 + (count.QuadPart % frequency) * 1'000'000'000 / frequency;
}

void DelayInProcess(long long nanoseconds) {
  static const DelayCall delay = DelayExecution();
  LARGE_INTEGER wait;
  // Relative (negative), rounded up: an absolute time would follow steps of the wall clock.
  wait.QuadPart = -std::max(1LL, (nanoseconds + NANOSECONDS_PER_TICK - 1) / NANOSECONDS_PER_TICK);
  if (delay != nullptr) {
    delay(FALSE, &wait);
  } else {
    Sleep(static_cast<DWORD>(-wait.QuadPart / (NANOSECONDS_PER_MILLISECOND / 100)));
  }
}

SecondTicker::SecondTicker(const Clock& clock, WallClock now, SteadyClock steady, ShortWait wait)
    : plan_(clock, now, TickPlan::Ahead::BEFORE_ITS_SECOND),
      aim_(steady, wait),
      now_(now),
      steady_(steady) {
  timer_.Reset(MakeWaitableTimer());
}

void SecondTicker::Start(HWND window) { window_ = window; }

HANDLE SecondTicker::Waitable() const { return modal_ ? nullptr : timer_.Get(); }

void SecondTicker::TimerCame() {
  if (armed_ && armedWaitable_) aim_.TimerCame(armedFor_);
  Wake(false, armed_);
}

void SecondTicker::Tick(bool redraw) { Wake(redraw, false); }

void SecondTicker::Wake(bool redraw, bool land) {
  // A wake at once and the one it asks for straight after are few; more go through the loop.
  constexpr int MOST_LANDED = 3;
  for (int wakes = 0;; ++wakes) {
    // Short of the wake (a timer far too early) the plan looks at the clock and asks again.
    if (land) aim_.Land(due_);
    const bool waitable = timer_ && !modal_;
    const WallTime due = plan_.Wake(redraw, waitable);
    redraw = false;
    if (window_ == nullptr) return;
    Aim(due);
    if (wakes + 1 == MOST_LANDED || !aim_.Reaches(due_)) break;
    land = true;
  }
  Arm();
}

void SecondTicker::Aim(const WallTime& due) {
  due_ = steady_() + std::max(0LL, NanosecondsBetween(now_(), due));
}

void SecondTicker::Arm() {
  armed_ = true;
  armedFor_ = aim_.TimerDue(due_);
  const long long wait = std::max(0LL, armedFor_ - steady_());
  if (!timer_ || modal_) {
    // Rounded down: a tick that comes early is landed like the waitable timer's.
    const long long milliseconds = wait / NANOSECONDS_PER_MILLISECOND;
    SetTimer(window_, CLOCK_TIMER_ID, static_cast<UINT>(std::min(milliseconds, 2000LL)), nullptr);
    windowTimer_ = true;
    armedWaitable_ = false;
    return;
  }
  if (std::exchange(windowTimer_, false)) KillTimer(window_, CLOCK_TIMER_ID);
  // A relative time (negative), as the steady clock measures it: wine turns an absolute one into a
  // wait on its server's clock, which need not be the one the face is drawn from. A change of the
  // clock comes as WM_TIMECHANGE, which aims the wait again.
  LARGE_INTEGER when;
  when.QuadPart = -std::max(1LL, wait / NANOSECONDS_PER_TICK);
  if (!SetWaitableTimer(timer_.Get(), &when, 0, nullptr, nullptr, FALSE)) {
    timer_.Reset();
    Arm();
    return;
  }
  armedWaitable_ = true;
}

void SecondTicker::EnterModal() {
  modal_ = true;
  if (window_ == nullptr) return;
  Aim(WholeSecondAfter(now_()));
  Arm();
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
      ticker.TimerCame();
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
