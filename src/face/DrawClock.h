#pragma once
// Composing the clock face: dial, then hour, minute and second needles, each turned about its own
// pivot and placed on the dial centre.

#include "face/TimeSample.h"
#include "skin/SkinRecord.h"

namespace platform {
class ClockWindow;
class Image;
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

// Draws one needle onto the surface, turned by `angle` about its pivot (px, py), the pivot placed
// on (cx, cy). The world transform is the identity on entry and again on return.
void DrawNeedle(const platform::Image& needle, int px, int py, float angle, int cx, int cy,
                platform::Surface& surface);

// Draws the skin's face for the given time onto a cleared surface of the dial's size.
void ComposeFace(const SkinRecord& skin, int hour, int minute, int second,
                 platform::Surface& surface);

// True when the skin has a face to draw: without a dial image or an hour needle image the clock
// draws nothing, and nothing is rendered.
bool HasFace(const SkinRecord& skin);

// Replaces the window's image with the skin's face for the current local time, or for `time`.
// Does nothing without a window, or for a skin with no face or a dial with no pixels.
void DrawClock(const SkinRecord& skin, const platform::ClockWindow& window);
void DrawClock(const SkinRecord& skin, const platform::ClockWindow& window, const TimeSample& time);
