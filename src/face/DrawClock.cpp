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

namespace {

// The needle's pivot (px, py) on the dial's centre (cx, cy), turned by `angle` about it.
void DrawNeedle(platform::FaceFrame& frame, const platform::Image& needle, int px, int py,
                float angle, int cx, int cy) {
  const int width = static_cast<int>(platform::ImageWidth(needle));
  const int height = static_cast<int>(platform::ImageHeight(needle));
  frame.Draw(needle, -px, -py, width, height,
             {angle, static_cast<float>(cx), static_cast<float>(cy)});
}

}  // namespace

platform::FaceFrame FaceFrameOf(const SkinRecord& skin, int hour, int minute, int second) {
  platform::FaceFrame frame;
  frame.width = skin.dialWidth;
  frame.height = skin.dialHeight;
  if (skin.dialImage) frame.Draw(*skin.dialImage, 0, 0, skin.dialWidth, skin.dialHeight);
  const NeedleAngles angles = AnglesFor(hour, minute, second);
  const int cx = skin.dialCenterX;
  const int cy = skin.dialCenterY;
  if (skin.hourImage) {
    DrawNeedle(frame, *skin.hourImage, skin.hourCenterX, skin.hourCenterY, angles.hour, cx, cy);
  }
  if (skin.minuteImage) {
    DrawNeedle(frame, *skin.minuteImage, skin.minuteCenterX, skin.minuteCenterY, angles.minute, cx,
               cy);
  }
  if (skin.secondImage) {
    DrawNeedle(frame, *skin.secondImage, skin.secondCenterX, skin.secondCenterY, angles.second, cx,
               cy);
  }
  return frame;
}

void ComposeFace(const SkinRecord& skin, int hour, int minute, int second,
                 platform::Surface& surface) {
  surface.Paint(FaceFrameOf(skin, hour, minute, second));
}

bool HasFace(const SkinRecord& skin) { return skin.dialImage && skin.hourImage; }

namespace {

bool Drawable(const SkinRecord& skin) {
  return HasFace(skin) && skin.dialWidth > 0 && skin.dialHeight > 0;
}

}  // namespace

void DrawClock(const SkinRecord& skin, platform::ClockWindow& window) {
  DrawClock(skin, window, SampleTime());
}

void DrawClock(const SkinRecord& skin, platform::ClockWindow& window, const TimeSample& time) {
  if (!Drawable(skin)) return;
  window.Show(FaceFrameOf(skin, time.Hour(), time.Minute(), time.Second()));
}

void PrepareClock(const SkinRecord& skin, platform::ClockWindow& window, const TimeSample& time) {
  if (!Drawable(skin)) return;
  window.Prepare(FaceFrameOf(skin, time.Hour(), time.Minute(), time.Second()));
}
