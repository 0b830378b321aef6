/*
 * Draws a clock face by turning a time into needle angles and laying the skin's images over one
 * another on an off-screen surface. DrawClock takes one time sample, checks that there is a window
 * and a face, composes into a WindowFrame and presents it last, so the window changes in one step.
 * Needles share the surface's world transform, which each draw sets and then resets for the next.
 */
#include "face/DrawClock.h"

#include "face/TimeSample.h"
#include "platform/ClockWindow.h"
#include "platform/Image.h"
#include "platform/Surface.h"

NeedleAngles AnglesFor(int hour, int minute, int second) {
  NeedleAngles angles;
  // `%` truncates, so an hour of -1 keeps its sign: the invalid time turns the needle back.
  const int minutesOfTwelve = (hour % 12) * 60 + minute;
  // Seconds don't move this needle: 3:30 gives 210 minutes, 3.5 hours, 105 degrees.
  angles.hour = static_cast<float>((minutesOfTwelve / 60.0) * 30.0);
  angles.minute = static_cast<float>(((minute * 60 + second) / 60.0) * 6.0);
  angles.second = static_cast<float>(second * 6.0);
  return angles;
}

void DrawNeedle(const platform::Image& needle, int px, int py, float angle, int cx, int cy,
                platform::Surface& surface) {
  // The image is drawn with its pivot at the origin, so the turn leaves the pivot in place and the
  // shift carries it to (cx, cy).
  surface.RotateWorld(angle);
  surface.TranslateWorld(static_cast<float>(cx), static_cast<float>(cy));
  const int height = static_cast<int>(platform::ImageHeight(needle));
  const int width = static_cast<int>(platform::ImageWidth(needle));
  surface.DrawImage(needle, -px, -py, width, height);
  surface.ResetWorld();
}

void ComposeFace(const SkinRecord& skin, int hour, int minute, int second,
                 platform::Surface& surface) {
  if (skin.dialImage) {
    surface.DrawImage(*skin.dialImage, 0, 0, skin.dialWidth, skin.dialHeight);
  }
  const NeedleAngles angles = AnglesFor(hour, minute, second);
  const int cx = skin.dialCenterX;
  const int cy = skin.dialCenterY;
  if (skin.hourImage) {
    DrawNeedle(*skin.hourImage, skin.hourCenterX, skin.hourCenterY, angles.hour, cx, cy, surface);
  }
  // Minute and second needles are optional; HasFace asks only for the dial and the hour needle.
  if (skin.minuteImage) {
    DrawNeedle(*skin.minuteImage, skin.minuteCenterX, skin.minuteCenterY, angles.minute, cx, cy,
               surface);
  }
  if (skin.secondImage) {
    DrawNeedle(*skin.secondImage, skin.secondCenterX, skin.secondCenterY, angles.second, cx, cy,
               surface);
  }
}

bool HasFace(const SkinRecord& skin) { return skin.dialImage && skin.hourImage; }

void DrawClock(const SkinRecord& skin, const platform::ClockWindow& window) {
  DrawClock(skin, window, SampleTime());
}

void DrawClock(const SkinRecord& skin, const platform::ClockWindow& window,
               const TimeSample& time) {
  if (!window.Exists() || !HasFace(skin)) return;
  platform::WindowFrame frame(window, skin.dialWidth, skin.dialHeight);
  // Leaving here skips Present, so the window keeps its present image.
  if (!frame.surface().HasPixels()) return;
  ComposeFace(skin, time.Hour(), time.Minute(), time.Second(), frame.surface());
  frame.Present();
}
