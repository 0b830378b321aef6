#include "app/qt/QtEnvironment.h"

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

// A D-Bus address value: bytes other than these few are written %XX.
std::string AddressValue(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
        c == '_' || c == '/' || c == '.' || c == '\\' || c == '*') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// With no session bus named, libdbus falls back to starting one of its own (dbus-launch
// --autolaunch), which writes under ~/.dbus and leaves a daemon running after the clock. The
// clock names the bus a desktop session keeps in its runtime folder instead: where there is
// none, the connection fails and the tray goes without StatusNotifier.
void NoSessionBusOfItsOwn() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named != nullptr && *named != '\0') return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime != nullptr && *runtime == '/'
                                 ? std::string(runtime)
                                 : "/run/user/" + std::to_string(getuid());
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + AddressValue(folder + "/bus")).c_str(), 1);
}

}  // namespace

void PrepareQtForClockWindow() {
  PreferX11OnWayland();
  PreferPlainImageTransfer();
  PreferQtEventLoop();
  NoSessionBusOfItsOwn();
}

std::string MissingDisplay(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = nullptr;
  // Qt's own options, with one dash or two, as Qt reads them.
  for (int i = 1; i + 1 < argc; ++i) {
    const char* option = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
    if (std::strcmp(option, "-platform") == 0) platform = argv[i + 1];
    if (std::strcmp(option, "-display") == 0) display = argv[i + 1];
  }
  if (platform != nullptr && *platform != '\0' && std::strcmp(platform, "xcb") != 0) return {};
  if (display == nullptr) display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "the display is not set (DISPLAY)";
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached ? std::string() : std::string("the display ") + display + " cannot be reached";
}
