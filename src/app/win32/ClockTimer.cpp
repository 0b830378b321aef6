// The clock's tick on the whole second, apart from the window procedure so that the skin tool's
// preview ticks the same way.

#include "app/win32/ClockShell.h"

#include "face/TimeSample.h"
#include "platform/win32/ClockWindowWin32.h"

#include <chrono>
#include <utility>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr long long TICKS_PER_SECOND = 10'000'000;  // FILETIME counts 100 ns
constexpr long long FILETIME_OF_1970 = 116'444'736'000'000'000;

// The wall clock the face is drawn from, in FILETIME's units, so that the wake and the face agree
// on which second it is.
long long SystemTimeNow() {
  using namespace std::chrono;
  const auto since = system_clock::now().time_since_epoch();
  return duration_cast<duration<long long, std::ratio<1, TICKS_PER_SECOND>>>(since).count() +
         FILETIME_OF_1970;
}

// A high-resolution timer where the system has one (Windows 10 1803 on), a plain one elsewhere.
HANDLE MakeWaitableTimer(bool* highResolution) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  *highResolution = timer != nullptr;
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

}  // namespace

void ArmClockTimer(HWND window) {
  SetTimer(window, CLOCK_TIMER_ID, static_cast<UINT>(MillisecondsToNextSecond() + TICK_MARGIN_MS),
           nullptr);
}

SecondTimer::SecondTimer() {
  bool highResolution = false;
  timer_.Reset(MakeWaitableTimer(&highResolution));
  path_ = !timer_          ? TickPath::WINDOW_TIMER
          : highResolution ? TickPath::HIGH_RESOLUTION
                           : TickPath::WAITABLE;
}

HANDLE SecondTimer::Waitable() const { return modal_ ? nullptr : timer_.Get(); }

long long SecondTimer::CurrentSecond() { return SystemTimeNow() / TICKS_PER_SECOND; }

void SecondTimer::Arm(HWND window) {
  if (!timer_ || modal_) {
    ArmClockTimer(window);
    windowTimer_ = true;
    return;
  }
  if (std::exchange(windowTimer_, false)) KillTimer(window, CLOCK_TIMER_ID);
  // The wait to the next whole second of the wall clock, measured afresh at every arming, as a
  // relative time (negative): wine turns an absolute one into a wait on its server's clock, which
  // need not be the one the face is drawn from. A change of the clock comes as WM_TIMECHANGE,
  // which aims the wait again.
  const long long now = SystemTimeNow();
  LARGE_INTEGER when;
  when.QuadPart = now - (now / TICKS_PER_SECOND + 1) * TICKS_PER_SECOND;
  if (!SetWaitableTimer(timer_.Get(), &when, 0, nullptr, nullptr, FALSE)) {
    timer_.Reset();
    path_ = TickPath::WINDOW_TIMER;
    Arm(window);
  }
}

void SecondTimer::Tick(const Clock& clock, bool redraw) {
  const long long second = CurrentSecond();
  if (redraw || second != tickedSecond_) {
    tickedSecond_ = second;
    clock.Draw();
  }
  Arm(platform::HandleOf(clock.window));
}

void SecondTimer::EnterModal(HWND window) {
  modal_ = true;
  Arm(window);
}

void SecondTimer::LeaveModal(const Clock& clock) {
  modal_ = false;
  Tick(clock, false);
}

int RunTickingLoop(const Clock& clock, SecondTimer& ticker) {
  for (;;) {
    const HANDLE timer = ticker.Waitable();
    const DWORD woken = MsgWaitForMultipleObjectsEx(timer != nullptr ? 1 : 0, &timer, INFINITE,
                                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (timer != nullptr && woken == WAIT_OBJECT_0) {
      ticker.Tick(clock, false);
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
