#pragma once
// The clock face: dial, then hour, minute and second needles, each turned about its own pivot and
// placed on the dial centre, as a frame for a second; and that frame shown in a clock window.

#include "face/TimeSample.h"
#include "platform/FaceFrame.h"
#include "skin/SkinRecord.h"

namespace platform {
class ClockWindow;
class Surface;
}  // namespace platform

struct NeedleAngles {
  float hour = 0.0f;
  float minute = 0.0f;
  float second = 0.0f;
};

// Degrees clockwise from twelve, each formed in double precision and rounded once to single.
// With -1 for all three (a time that is not valid) they are -30.5, -6.1 and -6.
NeedleAngles AnglesFor(int hour, int minute, int second);

// The skin's face for the given time, of the dial's size: the dial at the top-left corner, then
// each needle turned clockwise by its angle about its pivot, the pivot on the dial's centre. A
// part without a picture draws nothing.
platform::FaceFrame FaceFrameOf(const SkinRecord& skin, int hour, int minute, int second);

// Paints that face onto a cleared surface of the dial's size.
void ComposeFace(const SkinRecord& skin, int hour, int minute, int second,
                 platform::Surface& surface);

// True when the skin has a face to draw: without a dial image or an hour needle image the clock
// draws nothing, and nothing is rendered.
bool HasFace(const SkinRecord& skin);

// The window shows the skin's face for the current local time, or for `time`. Does nothing for a
// skin with no face or a dial with no pixels.
void DrawClock(const SkinRecord& skin, platform::ClockWindow& window);
void DrawClock(const SkinRecord& skin, platform::ClockWindow& window, const TimeSample& time);
// The window prepares the skin's face for `time`, which comes later, and shows nothing yet.
void PrepareClock(const SkinRecord& skin, platform::ClockWindow& window, const TimeSample& time);
