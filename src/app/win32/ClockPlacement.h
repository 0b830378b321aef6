#pragma once
// Where the Windows clock sits: centred on the primary screen at start, and again after a display
// change that leaves it on no monitor; on a monitor of another scale, at the dial's size still.
// The clock and the skin tool's preview show their windows the same way.

#include "app/win32/SecondTicker.h"

#include <windows.h>

// Centres the window on the primary screen, keeping its size: at start, and after a display change
// that leaves it on no monitor.
void CentreClockWindow(HWND window);

// True when a display change has left the window wholly off every monitor.
bool OffEveryMonitor(HWND window);

// What the clock and the preview do once the first skin is in use: centre the window, show it,
// and start the tick, which draws the face.
void ShowClockWindow(HWND window, SecondTicker& ticker);

// Hands a left-button press on the window to the window system as one on a caption, which then
// drags the window with the mouse.
void DragClockWindow(HWND window);

// The window's size in pixels, which is the dial's on every monitor, whatever its scale.
SIZE ClockWindowSize(HWND window);

// Moves the window to the top-left corner of the rectangle the system suggests after a change of
// scale, keeping its size.
void TakeSuggestedPosition(HWND window, const RECT& suggested);
