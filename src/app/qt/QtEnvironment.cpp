#include "app/qt/QtEnvironment.h"

#include <cstdlib>

namespace {

// Wayland lets no program place its own window or keep it on top; XWayland does.
void PreferX11OnWayland() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (wayland != nullptr && *wayland != '\0' && (platform == nullptr || *platform == '\0')) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
}

// A tick sends the server only the few pixels the needles moved; with shared-memory images Qt
// would wait for a reply from the server before every paint, waking the process twice more.
void PreferPlainImageTransfer() { setenv("QT_XCB_NO_MITSHM", "1", 0); }

// Qt's own event loop waits once per wake-up and flushes to the server once; the GLib loop it
// uses by default polls three times a tick and writes twice. The clock has nothing that needs
// GLib's loop.
void PreferQtEventLoop() { setenv("QT_NO_GLIB", "1", 0); }

}  // namespace

void PrepareQtForClockWindow() {
  PreferX11OnWayland();
  PreferPlainImageTransfer();
  PreferQtEventLoop();
}
