#pragma once
// Whether an X compositing manager runs, kept up to date without a round trip on each tick.

#include <xcb/xcb.h>

namespace platform {

// The application's X connection; null off X11 and on the offscreen platform.
xcb_connection_t* XcbConnection();

// True when an X compositing manager runs, so translucent pixels blend with the desktop; without
// one the window is cut to its visible pixels instead.
bool CompositingActive();

}  // namespace platform
