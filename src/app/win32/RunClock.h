#pragma once
// The whole run of the Windows clock from its entry point.

#include <windows.h>

#include <string>

// 0 after a normal end, -1 when no skin loads. `firstSkin`, when not empty, is the skin tried
// before the others at start.
int RunClock(HINSTANCE instance, const std::wstring& firstSkin);
