#pragma once
// What Qt is told before the application object exists, wherever the clock's window is shown:
// in the clock and in the skin tool's preview.

// X11 through XWayland under Wayland, plain image transfer to the server, Qt's own event loop,
// and no session bus started for the clock alone. Each is left as the environment says when it
// says anything.
void PrepareQtForClockWindow();
