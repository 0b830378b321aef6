// The clock window keeps its face and paints again only where a draw changed: what it shows must
// still be, pixel for pixel, the face composed whole for the same second, tick after tick and
// across skin changes, and a frame prepared ahead reaches the window system only when it is shown.
// On Windows what the window shows is read back as the part of each face it was handed, laid over
// the faces before.

#include "face/DrawClock.h"
#include "PlatformSeam.h"
#include "platform/ClockWindow.h"
#include "platform/FaceFrame.h"
#include "platform/Image.h"
#include "platform/Surface.h"
#include "NeedleShapes.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "FaceWindowSeam.h"
#include "platform/qt/CompositorWatch.h"
#include "platform/qt/FaceWindow.h"
#include "platform/qt/WindowShape.h"

#include <QGuiApplication>

#include <fstream>
#include <string>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
  window.Window()->Show(FaceFrameOf(skin, hour, minute, second));
}

// The same frame with every picture another of the same size: where the window shows the pictures
// it was prepared with, what it shows was painted ahead, not at the Show.
platform::FaceFrame Repainted(platform::FaceFrame frame,
                              std::vector<platform::ImagePtr>* pictures) {
  for (platform::FaceDraw& draw : frame.draws) {
    const int width = static_cast<int>(platform::ImageWidth(*draw.picture));
    const int height = static_cast<int>(platform::ImageHeight(*draw.picture));
    const std::vector<std::uint32_t> pink(static_cast<std::size_t>(width) * height, 0xFFFF00FFu);
    pictures->push_back(platform::MakeImage(width, height, pink.data()));
    draw.picture = pictures->back().get();
  }
  return frame;
}

#ifndef _WIN32
// The first pixel where the window's face differs from the frame painted whole; -1 when none.
long FirstFrameDifference(const TestWindow& window, const platform::FaceFrame& frame) {
  platform::Surface whole(frame.width, frame.height);
  whole.Paint(frame);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (window.FacePixel(x, y) != window.AsHeld(platform::PixelAt(whole, x, y))) {
        return static_cast<long>(y) * frame.width + x;
      }
    }
  }
  return -1;
}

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
      const std::uint32_t expected = window.FacePixel(x, y);
      // Outside a window's shape X leaves what is read back undefined (here it is whatever lies
      // beneath); ShapeIsTheFace checks that those pixels are cut away.
      if (shaped && platform::ShapedPixel(expected) == 0) continue;
      const std::uint32_t seen = shown[static_cast<std::size_t>(y) * width + x];
      // Without alpha in the picture, a translucent pixel reads back as it would over black.
      const bool opaqueRead = (seen >> 24) == 0xFF && (expected >> 24) != 0xFF;
      const std::uint32_t colour = (shaped ? platform::ShapedPixel(expected) : expected);
      if (!opaqueRead && (seen & 0xFFFFFF) != (colour & 0xFFFFFF)) {
        return static_cast<long>(y) * skin.dialWidth + x;
      }
    }
  }
  return -1;
}

// Whether the process has memory of the X server's shared segments mapped.
bool MapsSharedMemory() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/SYSV") != std::string::npos) return true;
  }
  return false;
}
#endif

TEST(PresentedFace, EqualsTheWholeFaceEverySecondAndAcrossSkinChanges) {
  TestWindow window(40, 50, 10, 10);
  const SkinRecord first = Skin(150, 0);
  window.Window()->Resize(first.dialWidth, first.dialHeight);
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
    window.Window()->Resize(skin->dialWidth, skin->dialHeight);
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
  window.Window()->Resize(skin.dialWidth, skin.dialHeight);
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

// A frame prepared ahead stays out of what the window shows until a frame is shown: that frame
// then takes along, with its own change, what the one prepared changed, and a Show of the very
// frame prepared paints nothing then. Here the frame shown changes only the hour needle (at
// three), the one prepared the second needle (from twelve to six), so a window that kept the
// prepared part back would show a stale second needle.
TEST(PresentedFace, AFramePreparedAheadIsShownByTheNextFrameShown) {
  TestWindow window(40, 50, 10, 10);
  SkinRecord skin = Skin(150, 0);
  window.Window()->Resize(skin.dialWidth, skin.dialHeight);
  Present(window, skin, 3, 0, 0);
  window.Window()->Prepare(FaceFrameOf(skin, 3, 0, 30));
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 0), -1) << "shown before its time";
  skin.hourImage = Needle(41, 75, 200, 60, 150);
  Present(window, skin, 3, 0, 30);
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 30), -1);

  // The very frame prepared: shown as painted then, whatever its pictures are by the Show.
  const platform::FaceFrame next = FaceFrameOf(skin, 3, 0, 31);
  window.Window()->Prepare(next);
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 30), -1) << "shown before its time";
  std::vector<platform::ImagePtr> pictures;
  window.Window()->Show(Repainted(next, &pictures));
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 31), -1) << "painted again at the Show";
  // Nothing waits now: a frame is painted from what it says.
  const platform::FaceFrame later = Repainted(FaceFrameOf(skin, 3, 0, 32), &pictures);
  window.Window()->Show(later);
  EXPECT_NE(FirstDifference(window, skin, 3, 0, 32), -1);
}

// A needle that lies inside the changed area's bounding rectangle but clear of the area itself:
// the hour needle steps from twelve to three while the second needle, its picture set off from
// its pivot, stays in the corner between the two, where a window that paints the rectangle again
// must draw it again too.
TEST(PresentedFace, ANeedleBetweenThePartsOfAChangeIsDrawnAgain) {
  TestWindow window(40, 50, 10, 10);
  SkinRecord skin;
  skin.dialImage = Dial(150, 0);
  skin.dialWidth = skin.dialHeight = 150;
  skin.dialCenterX = skin.dialCenterY = 75;
  skin.hourImage = Needle(5, 40, 40, 60, 150);
  skin.hourCenterX = 2;
  skin.hourCenterY = 38;
  skin.secondImage = Needle(6, 6, 220, 40, 30);
  skin.secondCenterX = 3;
  skin.secondCenterY = -30;
  window.Window()->Resize(skin.dialWidth, skin.dialHeight);
  Present(window, skin, 0, 0, 38);
  ASSERT_EQ(FirstDifference(window, skin, 0, 0, 38), -1);
  Present(window, skin, 3, 0, 38);
  EXPECT_EQ(FirstDifference(window, skin, 3, 0, 38), -1);
}

#ifndef _WIN32
// The same ticks, read back from the window system after each one: on X once from memory the
// server shares and once through the socket, as a server that cannot share it takes them.
TEST(PresentedFace, WhatReachesTheWindowSystemIsTheFace) {
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  for (const bool share : {true, false}) {
    std::unique_ptr<TestWindow> made =
        share ? std::make_unique<TestWindow>(40, 50, 10, 10)
              : std::make_unique<TestWindow>(40, 50, 10, 10, TestWindow::ThroughTheSocket{});
    const TestWindow& window = *made;
    const SkinRecord skin = Skin(120, 20);
    window.Window()->Resize(skin.dialWidth, skin.dialHeight);
    for (int second = 0; second < 40; ++second) {
      Present(window, skin, 3, 59, second);
      ASSERT_EQ(FirstDifference(window, skin, 3, 59, second), -1) << share << " " << second;
      ASSERT_EQ(FirstScreenDifference(window, skin), -1) << share << " " << second;
      if (!platform::CompositingActive()) {
        ASSERT_TRUE(window.ShapeIsTheFace()) << share << " " << second;
      }
    }
    // The test run's X server is local and has MIT-SHM.
    EXPECT_EQ(MapsSharedMemory(), onX && share);
  }
}

// A frame prepared ahead reaches the window system only when it is shown, and then as painted
// ahead; each of what may come between keeps it so, or makes the window paint the frame shown.
TEST(PresentedFace, AFramePreparedAheadReachesTheWindowSystemOnlyWhenShown) {
  TestWindow window(40, 50, 10, 10);
  auto& face = static_cast<platform::FaceWindow&>(*window.Window());
  const SkinRecord skin = Skin(120, 20);
  const SkinRecord other = Skin(120, 50);
  window.Window()->Resize(skin.dialWidth, skin.dialHeight);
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
    const platform::FaceFrame prepared = FaceFrameOf(skin, 3, 59, second + 1);
    window.Window()->Prepare(prepared);
    EXPECT_EQ(FirstDifference(window, skin, 3, 59, second), -1) << "written before it was shown";
    EXPECT_EQ(FirstScreenDifference(window, skin), -1) << "sent before it was shown";
    c.between();
    std::vector<platform::ImagePtr> pictures;
    const platform::FaceFrame shown = Repainted(prepared, &pictures);
    window.Window()->Show(shown);
    ++second;
    EXPECT_EQ(FirstFrameDifference(window, c.aheadShown ? prepared : shown), -1);
    EXPECT_EQ(FirstScreenDifference(window, skin), -1);
    // The face as it is, from a whole one of another dial.
    Present(window, other, 3, 59, second);
    Present(window, skin, 3, 59, second);
  }
}

// The window system keeps an image of the window, and that image is the face: the window holds
// no face buffer of its own, only a part of a tick's changed area while it is compared with the
// image, however the change is cut into parts.
TEST(PresentedFace, HoldsNoFaceOfItsOwnBesideTheWindowSystemsImage) {
  TestWindow window(40, 50, 10, 10);
  const SkinRecord skin = Skin(600, 10);
  window.Window()->Resize(skin.dialWidth, skin.dialHeight);
  auto& face = static_cast<platform::FaceWindow&>(*window.Window());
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

// The way a face reaches the window system follows from the platform and the scale: a face of the
// window's own only where the window system's image cannot stand for it (offscreen or on
// Wayland at a scale factor); on X the image sent straight to the window at any scale.
TEST(PresentedFace, KeepsAFaceOfItsOwnOnlyWhereTheWindowSystemsImageCannotBeIt) {
  TestWindow window(40, 50, 10, 10);
  auto& face = static_cast<platform::FaceWindow&>(*window.Window());
  const SkinRecord skin = Skin(60, 0);
  window.Window()->Resize(skin.dialWidth, skin.dialHeight);
  Present(window, skin, 1, 2, 3);
  EXPECT_EQ(FirstDifference(window, skin, 1, 2, 3), -1);
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  EXPECT_EQ(platform::FaceWindowSeam::KeepsAFace(face), face.devicePixelRatio() != 1.0 && !onX);
}

// A change larger than what is held ahead is not prepared: it waits for its Show and is composed
// then, a part at a time, and what the window holds meanwhile stays within a part.
TEST(PresentedFace, AChangeTooLargeToHoldAheadIsComposedAtItsShow) {
  TestWindow window(40, 50, 10, 10);
  auto& face = static_cast<platform::FaceWindow&>(*window.Window());
  const SkinRecord skin = Skin(120, 20);
  window.Window()->Resize(skin.dialWidth, skin.dialHeight);
  platform::FaceWindowSeam::SetPartPixels(face, 64);
  platform::FaceWindowSeam::SetAheadPixels(face, 64);
  Present(window, skin, 3, 59, 0);
  for (int second = 1; second < 6; ++second) {
    window.Window()->Prepare(FaceFrameOf(skin, 3, 59, second));
    EXPECT_FALSE(platform::FaceWindowSeam::ComposedAhead(face)) << second;
    Present(window, skin, 3, 59, second);
    EXPECT_EQ(FirstDifference(window, skin, 3, 59, second), -1) << second;
    EXPECT_LE(platform::FaceWindowSeam::OwnFaceBytes(face), 4u * 64) << second;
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
