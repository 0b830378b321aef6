#pragma once
// Where the X server has put a window that another program took in, as a tray docks an icon.

#include <QPoint>
#include <QWindow>

#include <optional>

namespace platform {

// The window's top-left corner on the screen, in Qt's own (scaled) pixels, once a tray has taken
// it in (its parent is no longer the root) and shows it; none before, and none off X11. Asked of
// the server, which may be ahead of what the program has yet heard of it: a round trip.
std::optional<QPoint> DockedCorner(const QWindow& window);

}  // namespace platform
