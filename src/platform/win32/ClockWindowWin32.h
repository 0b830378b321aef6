#pragma once
// The clock window's handle, set by the Win32 shell right after the window is created.

#include <windows.h>

namespace platform {
extern HWND ClockWindow;
}
