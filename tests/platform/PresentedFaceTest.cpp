// The clock window keeps its face and paints again only where a draw changed: what it shows must
// still be, pixel for pixel, the face composed whole for the same second, tick after tick and
// across skin changes. On Windows what the window shows is read back as the part of each face it
// was handed, laid over the faces before.

#include "face/DrawClock.h"
#include "platform/ClockWindow.h"
#include "platform/Image.h"
#include "platform/Surface.h"
#include "NeedleShapes.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/win32/ClockWindowWin32.h"
#else
#include "FaceWindowSeam.h"
#include "platform/qt/FaceWindow.h"

#include <QGuiApplication>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

std::uint32_t Premultiplied(int a, int r, int g, int b) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r * a / 255) << 16 |
         static_cast<std::uint32_t>(g * a / 255) << 8 | static_cast<std::uint32_t>(b * a / 255);
}

// A dial shaded across, with a soft rim and transparent corners, so that a row copied from the
// wrong place or a blend over stale pixels shows.
platform::ImagePtr Dial(int size, int shade) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double edge = r - std::hypot(x + 0.5 - r, y + 0.5 - r);
      const int alpha = edge <= 0 ? 0 : edge >= 3 ? 255 : static_cast<int>(edge * 85);
      pixels[static_cast<std::size_t>(y) * size + x] = Premultiplied(
          alpha, 120 + x * 100 / size, 200 - y * 100 / size, 90 + shade + (x + y) % 50);
    }
  }
  return platform::MakeImage(size, size, pixels.data());
}

// A needle with translucent edges, so blending order and resampling both matter.
platform::ImagePtr Needle(int width, int length, int r, int g, int b) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * length);
  for (int y = 0; y < length; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || x == width - 1;
      pixels[static_cast<std::size_t>(y) * width + x] =
          Premultiplied(edge ? 140 : 255, r, g - y * 60 / length, b);
    }
  }
  return platform::MakeImage(width, length, pixels.data());
}

SkinRecord Skin(int size, int shade) {
  SkinRecord skin;
  skin.dialImage = Dial(size, shade);
  skin.dialWidth = size;
  skin.dialHeight = size;
  skin.dialCenterX = size / 2;
  skin.dialCenterY = size / 2 + 1;
  // Wide needles: resampled in a clip narrower than the face, they would come out a shade off.
  skin.hourImage = Needle(41, size / 2, 40, 60 + shade, 150);
  skin.hourCenterX = 20;
  skin.hourCenterY = size / 3 - 6;
  skin.minuteImage = Needle(33, size * 4 / 10, 30, 120, 60 + shade);
  skin.minuteCenterX = 16;
  skin.minuteCenterY = size * 4 / 10 - 9;
  // Past the dial's rim, so without a compositor the shape follows it round.
  skin.secondImage = Needle(2, size * 6 / 10, 220, 40 + shade, 30);
  skin.secondCenterX = 1;
  skin.secondCenterY = size * 6 / 10 - 12;
  return skin;
}

// The face for the second, through the window as the clock draws it each tick.
void Present(const TestWindow& window, const SkinRecord& skin, int hour, int minute, int second) {
  platform::WindowFrame frame(window.Window(), skin.dialWidth, skin.dialHeight);
  ComposeFace(skin, hour, minute, second, frame.surface());
  frame.Present();
}

#ifndef _WIN32
// What reaches the window system equals the face, or, cut to its shape without a compositor,
// each pixel's own colour where it shows. Compared in colour only: the alpha the window system
// reports back is its own.
long FirstScreenDifference(const TestWindow& window, const SkinRecord& skin) {
  QGuiApplication::processEvents();  // the window system's side of a resize
  std::vector<std::uint32_t> shown;
  int width = 0;
  int height = 0;
  if (!window.ReadScreen(&shown, &width, &height)) return -2;
  if (width < skin.dialWidth || height < skin.dialHeight) return -3;
  const bool shaped = !platform::CompositingActive();
  for (int y = 0; y < skin.dialHeight; ++y) {
    for (int x = 0; x < skin.dialWidth; ++x) {
      const std::uint32_t face = window.FacePixel(x, y);
      const std::uint32_t expected = shaped ? platform::ShapedPixel(face) : face;
      // Outside a window's shape X leaves what is read back undefined (here it is whatever lies
      // beneath); ShapeIsTheFace checks that those pixels are cut away.
      if (shaped && expected == 0) continue;
      const std::uint32_t seen = shown[static_cast<std::size_t>(y) * width + x];
      // Without alpha in the picture, a translucent pixel reads back as it would over black.
      const bool opaqueRead = (seen >> 24) == 0xFF && (expected >> 24) != 0xFF;
      if (!opaqueRead && (seen & 0xFFFFFF) != (expected & 0xFFFFFF)) {
        return static_cast<long>(y) * skin.dialWidth + x;
      }
    }
  }
  return -1;
}

// The window system's image against the window's face: each pixel as the window shows it, in its
// own colour where the window is cut to its shape. -2 where that image is not the face held.
long FirstHeldDifference(const TestWindow& window, const SkinRecord& skin) {
  const QImage* held =
      platform::FaceWindowSeam::HeldImage(*platform::FaceWindowOf(window.Window()));
  if (held == nullptr) return -2;
  const bool shaped = !platform::CompositingActive();
  for (int y = 0; y < skin.dialHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(held->constScanLine(y));
    for (int x = 0; x < skin.dialWidth; ++x) {
      const std::uint32_t face = window.FacePixel(x, y);
      if (row[x] != (shaped ? platform::ShapedPixel(face) : face)) {
        return static_cast<long>(y) * skin.dialWidth + x;
      }
    }
  }
  return -1;
}
#endif

TEST(PresentedFace, EqualsTheWholeFaceEverySecondAndAcrossSkinChanges) {
  TestWindow window(40, 50, 10, 10);
  const SkinRecord first = Skin(150, 0);
  window.Window().Resize(first.dialWidth, first.dialHeight);
  // 300 consecutive seconds through a change of the hour and of the half-day.
  int checked = 0;
  for (int t = 11 * 3600 + 56 * 60 + 10; t < 11 * 3600 + 61 * 60 + 10; ++t) {
    const int hour = t / 3600 % 24;
    const int minute = t / 60 % 60;
    const int second = t % 60;
    Present(window, first, hour, minute, second);
    ASSERT_EQ(FirstDifference(window, first, hour, minute, second), -1)
        << hour << ":" << minute << ":" << second;
    ++checked;
  }
  EXPECT_EQ(checked, 300);
  // The same second drawn twice, as when a skin reloads within it: still the same face.
  Present(window, first, 12, 1, 9);
  EXPECT_EQ(FirstDifference(window, first, 12, 1, 9), -1);

  // Within that second, a skin of the same size with other pictures in the same places, then
  // one of another size, then back; then a tick with each.
  const SkinRecord same = Skin(150, 60);
  const SkinRecord larger = Skin(171, 30);
  for (const SkinRecord* skin : {&same, &larger, &first}) {
    window.Window().Resize(skin->dialWidth, skin->dialHeight);
    Present(window, *skin, 12, 1, 9);
    EXPECT_EQ(FirstDifference(window, *skin, 12, 1, 9), -1) << skin->dialWidth;
    Present(window, *skin, 12, 1, 10);
    EXPECT_EQ(FirstDifference(window, *skin, 12, 1, 10), -1) << skin->dialWidth;
    Present(window, *skin, 12, 1, 9);
  }
#ifndef _WIN32
  EXPECT_EQ(FirstScreenDifference(window, first), -1);
#endif
}

// Needles mostly transparent, each kind in turn as the minute and the second needle: the window
// paints again only around their own pixels, and still shows the whole face, as a needle turns by
// a tenth of a degree and by six, and as one picture gives way to the next.
TEST(PresentedFace, NeedlesOfEveryShapeEqualTheWholeFaceTickAfterTick) {
  TestWindow window(40, 50, 10, 10);
  SkinRecord skin = Skin(150, 0);
  window.Window().Resize(skin.dialWidth, skin.dialHeight);
  for (const NeedleShape& shape : NeedleShapes()) {
    skin.minuteImage = platform::MakeImage(shape.width, shape.height, shape.pixels.data());
    skin.secondImage = platform::MakeImage(shape.width, shape.height, shape.pixels.data());
    skin.minuteCenterX = skin.secondCenterX = shape.width / 2;
    skin.minuteCenterY = skin.secondCenterY = shape.height * 4 / 5;
    for (int t = 4 * 3600 + 7 * 60 + 50; t < 4 * 3600 + 8 * 60 + 51; ++t) {
      Present(window, skin, t / 3600, t / 60 % 60, t % 60);
      ASSERT_EQ(FirstDifference(window, skin, t / 3600, t / 60 % 60, t % 60), -1)
          << shape.name << " at " << t % 60;
    }
  }
}

#ifdef _WIN32
// A face composed ahead of its second stays in the window's kept face, not shown, until a frame
// is presented: that frame then hands over, with its own change, what the one composed ahead
// changed. Here the frame changes only the hour needle (at three), the one composed ahead the
// second needle (from twelve to six), so the window would keep a stale second needle.
TEST(PresentedFace, AFaceComposedAheadIsShownByTheNextFramePresented) {
  TestWindow window(40, 50, 10, 10);
  SkinRecord skin = Skin(150, 0);
  window.Window().Resize(skin.dialWidth, skin.dialHeight);
  const HWND handle = platform::HandleOf(window.Window());
  Present(window, skin, 3, 0, 0);
  const std::uint64_t shown = window.FaceKey();
  {
    const platform::ComposeOnly ahead(handle);
    Present(window, skin, 3, 0, 30);
  }
  EXPECT_EQ(window.FaceKey(), shown);
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 0), -1) << "shown before its time";
  skin.hourImage = Needle(41, 75, 200, 60, 150);
  Present(window, skin, 3, 0, 30);
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 30), -1);
  // Nothing waits now.
  EXPECT_FALSE(platform::ShowComposed(handle));

  // The same face again once composed ahead: the frame changes nothing, and still shows it.
  {
    const platform::ComposeOnly ahead(handle);
    Present(window, skin, 3, 0, 31);
  }
  Present(window, skin, 3, 0, 31);
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 31), -1);
  {
    const platform::ComposeOnly ahead(handle);
    Present(window, skin, 3, 0, 32);
  }
  EXPECT_TRUE(platform::ShowComposed(handle));
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 32), -1);
}
#else
// The same ticks, read back from the window system after each one: on X once from memory the
// server shares and once through the socket, as a server that cannot share it takes them.
TEST(PresentedFace, WhatReachesTheWindowSystemIsTheFace) {
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  for (const bool share : {true, false}) {
    TestWindow window(40, 50, 10, 10);
    platform::FaceWindow& face = *platform::FaceWindowOf(window.Window());
    if (!share) platform::FaceWindowSeam::RefuseSharedMemory(face);
    const SkinRecord skin = Skin(120, 20);
    window.Window().Resize(skin.dialWidth, skin.dialHeight);
    for (int second = 0; second < 40; ++second) {
      Present(window, skin, 3, 59, second);
      ASSERT_EQ(FirstScreenDifference(window, skin), -1) << share << " " << second;
      if (!platform::CompositingActive()) {
        ASSERT_TRUE(window.ShapeIsTheFace()) << share << " " << second;
      }
    }
    // The test run's X server is local and has MIT-SHM.
    EXPECT_EQ(platform::FaceWindowSeam::SharesMemory(face), onX && share);
  }
}

// A face composed ahead reaches the window system only when it is shown, and then as the face;
// each of what may come between keeps it so or makes the face composed at once.
TEST(PresentedFace, AFaceComposedAheadReachesTheWindowSystemOnlyWhenShown) {
  TestWindow window(40, 50, 10, 10);
  platform::FaceWindow& face = *platform::FaceWindowOf(window.Window());
  const SkinRecord skin = Skin(120, 20);
  window.Window().Resize(skin.dialWidth, skin.dialHeight);
  const struct {
    const char* what;
    std::function<void()> between;
    bool aheadShown;
  } cases[] = {
      {"nothing", [] {}, true},
      // What the window system is sent again is the image as it stands, which the face composed
      // ahead was compared with.
      {"the window hidden and shown again",
       [&] {
         face.hide();
         face.show();
         QGuiApplication::processEvents();
       },
       true},
      // On X the image was sent to the old window, which went with it.
      {"the window made anew",
       [&] {
         face.destroy();
         face.show();
         QGuiApplication::processEvents();
       },
       QGuiApplication::platformName() != QLatin1String("xcb")},
  };
  int second = 0;
  Present(window, skin, 3, 59, second);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const platform::ComposeOnly ahead(window.Window());
      Present(window, skin, 3, 59, second + 1);
    }
    EXPECT_EQ(FirstDifference(window, skin, 3, 59, second), -1);
    EXPECT_EQ(FirstHeldDifference(window, skin), -1) << "written before it was shown";
    EXPECT_EQ(FirstScreenDifference(window, skin), -1) << "sent before it was shown";
    c.between();
    const std::uint64_t ahead = platform::FaceWindowSeam::ShownAhead(face);
    Present(window, skin, 3, 59, ++second);
    EXPECT_EQ(platform::FaceWindowSeam::ShownAhead(face), ahead + (c.aheadShown ? 1 : 0));
    EXPECT_EQ(FirstDifference(window, skin, 3, 59, second), -1);
    EXPECT_EQ(FirstHeldDifference(window, skin), -1);
    EXPECT_EQ(FirstScreenDifference(window, skin), -1);
  }
}

// The window system keeps an image of the window, and that image is the face: the window holds
// no face buffer of its own, only a part of a tick's changed area while it is compared with the
// image, however the change is cut into parts.
TEST(PresentedFace, HoldsNoFaceOfItsOwnBesideTheWindowSystemsImage) {
  TestWindow window(40, 50, 10, 10);
  const SkinRecord skin = Skin(600, 10);
  window.Window().Resize(skin.dialWidth, skin.dialHeight);
  platform::FaceWindow& face = *platform::FaceWindowOf(window.Window());
  const std::size_t faceBytes = std::size_t{4} * skin.dialWidth * skin.dialHeight;
  for (const int part : {1 << 18, 5000, 600}) {
    platform::FaceWindowSeam::SetPartPixels(face, part);
    Present(window, skin, 10, 8, 0);
    EXPECT_EQ(platform::FaceWindowSeam::OwnFaceBytes(face), 0u);
    for (int second = 1; second < 12; ++second) {
      Present(window, skin, 10, 8, second);
      ASSERT_EQ(FirstDifference(window, skin, 10, 8, second), -1) << part << " " << second;
      ASSERT_EQ(FirstScreenDifference(window, skin), -1) << part << " " << second;
      EXPECT_GT(platform::FaceWindowSeam::OwnFaceBytes(face), 0u) << second;
      EXPECT_LE(platform::FaceWindowSeam::OwnFaceBytes(face),
                std::min<std::size_t>(faceBytes / 8, 4u * part))
          << second;
    }
    // The next round starts from another skin's face.
    Present(window, Skin(600, 40), 10, 8, 0);
  }
}

// Without a compositor the window shows each visible pixel in its own colour, so a soft rim
// over a light desktop shows no dark ring; the faint pixels are cut away.
TEST(PresentedFace, ShapedPixelsShowTheirOwnColour) {
  const struct {
    std::uint32_t premultiplied;
    std::uint32_t shown;
  } cases[] = {
      {0xFF102030, 0xFF102030},                        // opaque: as it is
      {Premultiplied(128, 200, 100, 50), 0xFFC76432},  // half: its own colour, rounded
      {Premultiplied(200, 255, 255, 255), 0xFFFFFFFF},
      {Premultiplied(127, 200, 100, 50), 0},  // under half: not shown
      {0x00000000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::ShapedPixel(c.premultiplied), c.shown) << std::hex << c.premultiplied;
}

#endif

}  // namespace
