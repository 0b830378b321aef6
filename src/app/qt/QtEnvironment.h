#pragma once
// What Qt is told before the application object exists, wherever the clock's window is shown:
// in the clock and in the skin tool's preview.

// X11 through XWayland under Wayland, plain image transfer to the server, Qt's own event loop,
// and no session bus started for the clock alone. Each is left as the environment says when it
// says anything.
void PrepareQtForClockWindow();

#include <string>

// What keeps the clock's window off the X display that Qt is to open (DISPLAY, or the display
// that a -display option names): "the display :5 cannot be reached", "the display is not set
// (DISPLAY)". Empty when it can be reached, and when Qt is told to use a platform other than X11.
// Asked before the application object is made, which would end the program without a word.
std::string MissingDisplay(int argc, char** argv);
