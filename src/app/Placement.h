#pragma once
// Where the clock sits among the screens: centred at start, and centred again only when a change
// of the screens leaves none of it on any of them. Wherever else the user put it, it stays.

#include <vector>

// Screen pixels, right and bottom one past the last pixel (as a Win32 RECT or an X geometry).
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The coordinate that centres `window` pixels on `screen` pixels: signed, truncated toward zero,
// so a window wider than the screen reaches off both edges alike.
int CentredPosition(int screen, int window);

// True when the window shares not one pixel with any of the screens. False with no screens at
// all: there is then nowhere better to put it.
bool LiesOffEveryScreen(const PixelRect& window, const std::vector<PixelRect>& screens);
