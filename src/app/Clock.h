#pragma once
// One clock: the skin in use and the window it is drawn on. Each program that shows a clock owns
// one, made before anything it holds is used: the Windows and Linux shells, and the skin tool's
// preview. Nothing else holds a skin in use.

#include "face/DrawClock.h"
#include "platform/ClockWindow.h"
#include "skin/SkinRecord.h"

struct Clock {
  // Written only by UseSkin (through LoadSkin) and ReleaseSkinImages; read by DrawClock.
  SkinRecord CurrentSkin;
  // The window its shell made for it and owns; none until then, and then drawing does nothing.
  platform::ClockWindow* window = nullptr;

  void Draw() const {
    if (window != nullptr) DrawClock(CurrentSkin, *window);
  }
  // The face for a given second, which need not be the current one.
  void DrawAt(const TimeSample& time) const {
    if (window != nullptr) DrawClock(CurrentSkin, *window, time);
  }
  // The face for a second to come, painted ahead and not shown.
  void PrepareAt(const TimeSample& time) const {
    if (window != nullptr) PrepareClock(CurrentSkin, *window, time);
  }
};
