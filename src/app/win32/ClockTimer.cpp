// The clock's tick on the whole second, apart from the window procedure so that the skin tool's
// preview ticks the same way.

#include "app/win32/ClockShell.h"

#include "face/TimeSample.h"
#include "platform/win32/ClockWindowWin32.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr long long TICKS_PER_SECOND = 10'000'000;  // FILETIME counts 100 ns
constexpr long long TICKS_PER_MILLISECOND = 10'000;
constexpr long long FILETIME_OF_1970 = 116'444'736'000'000'000;

// A high-resolution timer where the system has one (Windows 10 1803 on), a plain one elsewhere.
HANDLE MakeWaitableTimer(bool* highResolution) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  *highResolution = timer != nullptr;
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

// The face's reading of a whole second of the wall clock.
TimeSample SampleOfSecond(long long second) {
  return SampleAt(static_cast<std::time_t>(second - FILETIME_OF_1970 / TICKS_PER_SECOND));
}

}  // namespace

void ComposeLead::Add(long long took) {
  recent_[next_] = std::max(0LL, took);
  next_ = (next_ + 1) % KEPT;
  count_ = std::min(count_ + 1, KEPT);
}

long long ComposeLead::Lead() const {
  if (count_ == 0) return FIRST;
  std::array<long long, KEPT> sorted = recent_;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(sorted.begin(), middle, sorted.begin() + static_cast<std::ptrdiff_t>(count_));
  return std::min(2 * *middle + SLACK, MOST);
}

// The wall clock the face is drawn from, so that the wake and the face agree on which second it
// is.
long long SecondTimer::SystemTime() {
  using namespace std::chrono;
  const auto since = system_clock::now().time_since_epoch();
  return duration_cast<duration<long long, std::ratio<1, TICKS_PER_SECOND>>>(since).count() +
         FILETIME_OF_1970;
}

SecondTimer::SecondTimer(WallClock now) : now_(now) {
  bool highResolution = false;
  timer_.Reset(MakeWaitableTimer(&highResolution));
  path_ = !timer_          ? TickPath::WINDOW_TIMER
          : highResolution ? TickPath::HIGH_RESOLUTION
                           : TickPath::WAITABLE;
}

HANDLE SecondTimer::Waitable() const { return modal_ ? nullptr : timer_.Get(); }

long long SecondTimer::CurrentSecond() { return SystemTime() / TICKS_PER_SECOND; }

void SecondTimer::Arm(HWND window) {
  const long long now = now_();
  const long long next = (now / TICKS_PER_SECOND + 1) * TICKS_PER_SECOND;
  if (!timer_ || modal_) {
    // Just past the second, so a tick that the system delivers a little early still finds it.
    const long long wait = next - now + TICK_MARGIN_MS * TICKS_PER_MILLISECOND;
    due_ = now + wait;
    SetTimer(window, CLOCK_TIMER_ID,
             static_cast<UINT>((wait + TICKS_PER_MILLISECOND - 1) / TICKS_PER_MILLISECOND),
             nullptr);
    windowTimer_ = true;
    return;
  }
  if (std::exchange(windowTimer_, false)) KillTimer(window, CLOCK_TIMER_ID);
  // At the second for a face composed ahead, else the lead before the next one.
  due_ = aheadSecond_ >= 0 ? aheadSecond_ * TICKS_PER_SECOND : next - lead_.Lead();
  // The wait measured afresh from the wall clock, as a relative time (negative): wine turns an
  // absolute one into a wait on its server's clock, which need not be the one the face is drawn
  // from. A change of the clock comes as WM_TIMECHANGE, which aims the wait again.
  LARGE_INTEGER when;
  when.QuadPart = -std::max(1LL, due_ - now);
  if (!SetWaitableTimer(timer_.Get(), &when, 0, nullptr, nullptr, FALSE)) {
    timer_.Reset();
    path_ = TickPath::WINDOW_TIMER;
    Arm(window);
  }
}

void SecondTimer::ShowAhead(const Clock& clock, long long second) {
  // A frame presented meanwhile (a skin changed) took the face composed ahead along with its
  // own, which was for the second before: this second's is made now.
  if (!platform::ShowComposed(platform::HandleOf(clock.window))) {
    clock.DrawAt(SampleOfSecond(second));
  }
  shownSecond_ = second;
  aheadSecond_ = -1;
}

void SecondTimer::ComposeNextSecond(const Clock& clock) {
  const long long now = now_();
  const long long next = now / TICKS_PER_SECOND + 1;
  const long long from = next * TICKS_PER_SECOND - lead_.Lead();
  if (now < from) return;
  {
    const platform::ComposeOnly ahead(platform::HandleOf(clock.window));
    clock.DrawAt(SampleOfSecond(next));
  }
  aheadSecond_ = next;
  const long long composed = now_();
  lead_.Add(composed - from);
  // Composed after the second came: shown at once.
  if (composed / TICKS_PER_SECOND == next) ShowAhead(clock, next);
}

void SecondTimer::Tick(const Clock& clock, bool redraw) {
  if (redraw) {
    shownSecond_ = -1;
    aheadSecond_ = -1;
  }
  const bool composeAhead = timer_ && !modal_;
  const long long now = now_();
  const long long second = now / TICKS_PER_SECOND;
  if (aheadSecond_ >= 0 && second == aheadSecond_) {
    ShowAhead(clock, second);
  } else if (second != shownSecond_ && second + 1 != aheadSecond_) {
    // The first tick, a wake too late for the face composed ahead, or a wall clock stepped past
    // or back from the second it was composed for: this second's face at once, unless the next
    // second is within the lead, which is then composed and shown at its start rather than two
    // faces in the lead's time.
    aheadSecond_ = -1;
    if (redraw || !composeAhead || now < (second + 1) * TICKS_PER_SECOND - lead_.Lead()) {
      clock.DrawAt(SampleOfSecond(second));
      shownSecond_ = second;
    }
  }
  if (composeAhead && aheadSecond_ < 0) ComposeNextSecond(clock);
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
