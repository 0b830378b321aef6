#pragma once
// The whole run of the Windows clock from its entry point.

#include <windows.h>

// 0 after a normal end, -1 when no skin loads.
int RunClock(HINSTANCE instance);
