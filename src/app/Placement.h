#pragma once
// Where the clock sits among the screens: centred at start, and centred again only when a change
// of the screens leaves none of it on any of them. Wherever else the user put it, it stays.

#include "raster/PixelRect.h"

#include <vector>

// The coordinate that centres `window` pixels on `screen` pixels: signed, truncated toward zero,
// so a window wider than the screen reaches off both edges alike.
int CentredPosition(int screen, int window);

// True when the window shares not one pixel with any of the screens. False with no screens at
// all: there is then nowhere better to put it.
bool LiesOffEveryScreen(const raster::PixelRect& window,
                        const std::vector<raster::PixelRect>& screens);
