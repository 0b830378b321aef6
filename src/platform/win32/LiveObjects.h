#pragma once
// How many GDI and GDI+ objects the platform layer holds at this moment. GetGuiResources reads 0
// under wine, so long-run tests count what our own guards make and give back instead.

#include <atomic>

namespace platform::live {

inline std::atomic<long> memoryDcs{0};
inline std::atomic<long> bitmaps{0};
inline std::atomic<long> graphics{0};
inline std::atomic<long> images{0};

}  // namespace platform::live
