// The clock runs for weeks: a face is composed every second and skins are switched at will.
// These runs count what each step leaves held once it is done, and compare memory, handles and
// the platform layer's own GDI objects at the end with their values once the first thousand steps
// have warmed every cache (decoders, XML engine, Qt's and GDI+'s pools).

#include "ProcessCounters.h"
#include "PlatformSeam.h"
#include "SkinFiles.h"
#include "TestWindow.h"
#include "app/LoadSkin.h"
#include "face/DrawClock.h"
#include "platform/ClockWindow.h"
#include "platform/Files.h"
#include "platform/Surface.h"
#include "skin/ReadSkin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr int COMPOSITIONS = 100000;
constexpr int SWITCHES = 10000;
constexpr int WARM_UP = 1000;
constexpr std::uint64_t FLAT = 2 * 1024 * 1024;
constexpr std::uint32_t SMALL_DIAL = 0xFF2828A0;

double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Growth from the warmed state to the end stays within FLAT. Under AddressSanitizer the
// quarantine of freed blocks grows by design, and LeakSanitizer judges at exit instead.
void ExpectFlat(const char* run, const MemoryFigures& warm, const MemoryFigures& end) {
  std::cout << run << ": resident " << Megabytes(warm.resident) << " -> " << Megabytes(end.resident)
            << " MB, "
#ifdef _WIN32
            << "private "
#else
            << "peak "
#endif
            << Megabytes(warm.peakOrPrivate) << " -> " << Megabytes(end.peakOrPrivate) << " MB"
            << std::endl;
  if (UNDER_ADDRESS_SANITIZER) return;
  EXPECT_LT(end.resident, warm.resident + FLAT);
  EXPECT_LT(end.peakOrPrivate, warm.peakOrPrivate + FLAT);
}

// Small, read once as the clock reads a skin (MSXML wants a drive letter under wine).
SkinRecord SmallSkin() {
  const std::filesystem::path folder = std::filesystem::absolute(FixtureSkin("Small"));
  return ReadSkin(WidePath(folder) + platform::PATH_SEPARATOR).skin;
}

TEST(Soak, HundredThousandCompositionsLeaveNothingHeld) {
  const SkinRecord skin = SmallSkin();
  ASSERT_EQ(skin.dialWidth, 40);
  // Windows: the skin's four images and nothing else, before and after every composition.
  const std::optional<LiveObjects> held = LiveGdiObjects();
  if (held) {
    EXPECT_EQ(held->images, 4);
  }

  MemoryFigures warm;
  std::optional<std::uint32_t> warmHandles;
  int dialDrawn = 0, secondNeedleDrawn = 0, objectsBack = 0;
  for (int i = 0; i < COMPOSITIONS; ++i) {
    {
      platform::Surface surface(skin.dialWidth, skin.dialHeight);
      const int second = i % 60;
      ComposeFace(skin, i / 3600 % 24, i / 60 % 60, second, surface);
      if (platform::PixelAt(surface, 0, 0) == SMALL_DIAL) ++dialDrawn;
      // At 0 and 30 seconds the blue second needle lies straight over the centre column.
      if (second % 30 == 0 && platform::PixelAt(surface, 20, second == 0 ? 10 : 20) == 0xFF0000FFu)
        ++secondNeedleDrawn;
    }
    if (held && LiveGdiObjects() == held) ++objectsBack;
    if (i + 1 == WARM_UP) {
      warm = ReadMemory();
      warmHandles = HandleCount();
    }
  }
  EXPECT_EQ(dialDrawn, COMPOSITIONS);
  EXPECT_EQ(secondNeedleDrawn, (COMPOSITIONS + 29) / 30);
  if (held) {
    EXPECT_EQ(objectsBack, COMPOSITIONS);
  }
  ExpectFlat("compositions", warm, ReadMemory());
  EXPECT_EQ(HandleCount(), warmHandles);
}

TEST(Soak, TenThousandSkinSwitchesLeaveNothingHeld) {
  ThemeSkins skins;
  const std::wstring small = skins.Add("Small");
  const std::wstring large = skins.Add("Large");
  {
    TestWindow window(50, 60, 10, 10);
    Clock clock = ClockOn(window);
    MemoryFigures warm;
    std::optional<std::uint32_t> warmHandles;
    int switched = 0, presented = 0, objectsBack = 0;
    std::uint64_t lastFace = window.FaceKey();
    for (int i = 0; i < SWITCHES; ++i) {
      const bool toLarge = i % 2 == 1;
      const int width = toLarge ? 60 : 40;
      const raster::PixelRect before = clock.window->Rect();
      if (LoadSkin(clock, toLarge ? large : small) && clock.CurrentSkin.dialWidth == width) {
        const raster::PixelRect rect = clock.window->Rect();
        if (rect.right - rect.left == width && rect.left == before.left && rect.top == before.top)
          ++switched;
      }
      PumpEvents();
      if (window.FaceKey() != lastFace) ++presented;
      lastFace = window.FaceKey();
      // Windows: the window's kept face (one context, bitmap and graphics, made again for each
      // skin) and the four new images remain, nothing more.
      const std::optional<LiveObjects> live = LiveGdiObjects();
      if (live && *live == LiveObjects{1, 1, 1, 4}) ++objectsBack;
      if (i + 1 == WARM_UP) {
        warm = ReadMemory();
        warmHandles = HandleCount();
      }
    }
    EXPECT_EQ(switched, SWITCHES);
    EXPECT_EQ(presented, SWITCHES);
    if (LiveGdiObjects()) {
      EXPECT_EQ(objectsBack, SWITCHES);
    }
    ExpectFlat("skin switches", warm, ReadMemory());
    EXPECT_EQ(HandleCount(), warmHandles);
  }
  if (const std::optional<LiveObjects> live = LiveGdiObjects()) {
    EXPECT_EQ(*live, LiveObjects{});
  }
}

}  // namespace
