#pragma once
// Whether an X compositing manager runs, kept up to date without a round trip on each tick.

#include <xcb/xcb.h>

#include <cstdint>

namespace platform {

// The application's X connection; null off X11 and on the offscreen platform.
xcb_connection_t* XcbConnection();

// An X selection (a compositor's, a tray's) whose owner changes come as XFixes events for the
// root window.
struct SelectionWatch {
  xcb_atom_t selection = XCB_NONE;
  // The event type the changes arrive as; -1 when the server cannot report them.
  int notifyEvent = -1;
};

// Interns `name` and subscribes to `events` (XCB_XFIXES_SELECTION_EVENT_MASK_...) of its owner.
SelectionWatch WatchSelection(xcb_connection_t* connection, const char* name, std::uint32_t events);

// Whether the selection has an owner now; a round trip to the server.
bool SelectionOwned(xcb_connection_t* connection, xcb_atom_t selection);

// True when an X compositing manager runs, so translucent pixels blend with the desktop; without
// one the window is cut to its visible pixels instead.
bool CompositingActive();

}  // namespace platform
