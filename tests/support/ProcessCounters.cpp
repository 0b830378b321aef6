#include "ProcessCounters.h"

#ifdef _WIN32
#include "platform/win32/LiveObjects.h"

#include <windows.h>
#include <psapi.h>

MemoryFigures ReadMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {counters.WorkingSetSize, counters.PagefileUsage};
}

std::optional<std::uint32_t> HandleCount() {
  DWORD count = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &count)) return std::nullopt;
  return count;
}

std::optional<LiveObjects> LiveGdiObjects() {
  namespace live = platform::live;
  return LiveObjects{live::memoryDcs, live::bitmaps, live::graphics, live::images};
}

void PumpEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

#else
#include <QCoreApplication>

#include <fstream>
#include <string>

namespace {
// The number parse skips the blanks after the key and stops at the unit: "VmRSS:   5120 kB" gives
// 5120. A missing key gives 0.
std::uint64_t StatusKilobytes(const std::string& text, const char* key) {
  const std::size_t at = text.find(key);
  return at == std::string::npos ? 0 : std::stoull(text.substr(at + std::string(key).size()));
}
}  // namespace

MemoryFigures ReadMemory() {
  std::ifstream in("/proc/self/status");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {StatusKilobytes(text, "VmRSS:") * 1024, StatusKilobytes(text, "VmHWM:") * 1024};
}

std::optional<std::uint32_t> HandleCount() { return std::nullopt; }
std::optional<LiveObjects> LiveGdiObjects() { return std::nullopt; }

void PumpEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}
#endif
