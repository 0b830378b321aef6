#include "platform/WallClock.h"

#include <windows.h>

#include <cstdint>

namespace platform {

namespace {

constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;  // FILETIME counts 100 ns from 1601
constexpr std::int64_t SECONDS_1601_TO_1970 = 11'644'473'600;

using ReadFileTime = void(WINAPI*)(LPFILETIME);

// The precise reading where the system has one (Windows 8 on); the tick-grained one before.
ReadFileTime PreciseReading() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const FARPROC precise =
      kernel != nullptr ? GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime") : nullptr;
  return precise != nullptr ? reinterpret_cast<ReadFileTime>(reinterpret_cast<void*>(precise))
                            : GetSystemTimeAsFileTime;
}

}  // namespace

WallTime WallClockNow() {
  static const ReadFileTime read = PreciseReading();
  FILETIME now{};
  read(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  // A FILETIME never passes 2^63 ticks, so its seconds fit whatever the year.
  const auto seconds = static_cast<std::int64_t>(ticks / TICKS_PER_SECOND);
  const auto rest = static_cast<long>(ticks % TICKS_PER_SECOND) * 100;
  return {seconds - SECONDS_1601_TO_1970, rest};
}

}  // namespace platform
