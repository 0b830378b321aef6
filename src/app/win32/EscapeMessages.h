#pragma once
// The Escape rule (EscapeKey) in a window procedure's messages, for the clock and the preview.

#include "app/EscapeKey.h"

#include <windows.h>

// Follows the message: Escape down or up on the window, the focus gone, a menu's loop begun.
// True when it is the release that ends the window.
bool EscapeEnds(EscapeKey& escape, UINT message, WPARAM wParam);
