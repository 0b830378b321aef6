// GDI+ and COM sessions: each ends only what it began.

#include "platform/Image.h"
#include "PlatformSeam.h"
#include "platform/Session.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <thread>

namespace {

// Drawn and read back through GDI+: fails once GDI+ has been shut down under the test program.
std::uint32_t DrawnPixel() {
  const std::uint32_t red = 0xFFFF0000u;
  const platform::ImagePtr image = platform::MakeImage(1, 1, &red);
  platform::Surface surface(2, 2);
  platform::FaceFrame frame;
  frame.Draw(*image, 0, 0, 1, 1);
  surface.Paint(frame);
  return platform::PixelAt(surface, 0, 0);
}

// The test program holds a session of its own throughout; a second one, begun and ended, leaves
// the first's running.
TEST(Sessions, ASecondImagingSessionEndsOnlyItsOwn) {
  ASSERT_EQ(DrawnPixel(), 0xFFFF0000u);
  for (int round = 0; round < 2; ++round) {
    {
      const platform::ImagingSession second;
      EXPECT_TRUE(second.Started());
      EXPECT_EQ(DrawnPixel(), 0xFFFF0000u);
    }
    EXPECT_EQ(DrawnPixel(), 0xFFFF0000u) << round;
  }
}

// On a thread already in the multithreaded apartment, COM refuses the single-threaded one: the
// apartment object then undoes nothing, and the thread stays as it was.
TEST(Sessions, AComApartmentThatDidNotStartUndoesNothing) {
  bool started = true;
  HRESULT again = E_FAIL;
  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      const platform::ComApartment refused;
      started = refused.Started();
    }
    // S_FALSE while the thread's first initialisation still stands; S_OK had it been undone.
    again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    CoUninitialize();
  }).join();
  EXPECT_FALSE(started);
  EXPECT_EQ(again, S_FALSE);
}

TEST(Sessions, AComApartmentOnAFreshThreadStartsAndEnds) {
  bool started = false;
  HRESULT after = E_FAIL;
  std::thread([&] {
    {
      const platform::ComApartment apartment;
      started = apartment.Started();
    }
    after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // S_OK: nothing was left behind
    CoUninitialize();
  }).join();
  EXPECT_TRUE(started);
  EXPECT_EQ(after, S_OK);
}

}  // namespace
