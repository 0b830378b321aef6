#pragma once
// What a long run is judged by: the process's memory and handles as the system reports them, and
// the platform layer's own count of the GDI objects it holds (Windows only).

#include <cstdint>
#include <optional>

struct MemoryFigures {
  std::uint64_t resident = 0;       // VmRSS on Linux, the working set on Windows
  std::uint64_t peakOrPrivate = 0;  // VmHWM on Linux, the private (pagefile) bytes on Windows
};
MemoryFigures ReadMemory();

// GetProcessHandleCount on Windows; none elsewhere.
std::optional<std::uint32_t> HandleCount();

// Device contexts, bitmaps, graphics objects and images alive in the platform layer (Windows).
struct LiveObjects {
  long memoryDcs = 0;
  long bitmaps = 0;
  long graphics = 0;
  long images = 0;
  bool operator==(const LiveObjects& o) const {
    return memoryDcs == o.memoryDcs && bitmaps == o.bitmaps && graphics == o.graphics &&
           images == o.images;
  }
};
std::optional<LiveObjects> LiveGdiObjects();

// Handles whatever the window system has queued, as the clock's own loop would between redraws.
void PumpEvents();

// Under AddressSanitizer freed memory sits in quarantine, so resident memory grows by design;
// there LeakSanitizer is the judge of leaks instead.
constexpr bool UNDER_ADDRESS_SANITIZER =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif
