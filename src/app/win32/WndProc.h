#pragma once
// The clock window's procedure: the notification icon, the context menu, Escape, dragging, the
// tick's modal loops and what the system announces.

#include <windows.h>

#ifndef WM_GETDPISCALEDSIZE
// Sent from Windows 10 1703 on; the headers name it only when building for a system that new.
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

// The window procedure of a window created with its ClockShell as the creation data; a window
// created without one gets the default handling only.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
