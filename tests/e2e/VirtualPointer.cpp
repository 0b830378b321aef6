// A pointer for a headless Wayland compositor, which has none: a wlroots virtual pointer on
// $WAYLAND_DISPLAY, driven by lines on standard input, each answered "OK" once the compositor
// has it:
//   move X Y W H   to X,Y in a layout W by H pixels
//   press | release [right]   the left button, or the right one
// The pointer lasts until standard input ends: a menu a click opened would close with it.

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The two interfaces of the wlroots virtual pointer protocol, as its XML declares them; only the
// requests up to the last one used need be listed, in order.
extern const wl_interface POINTER;

const wl_interface* NO_TYPES[5] = {};
const wl_interface* CREATE_TYPES[2] = {&wl_seat_interface, &POINTER};

const wl_message MANAGER_REQUESTS[] = {{"create_virtual_pointer", "?on", CREATE_TYPES},
                                       {"destroy", "", NO_TYPES}};
const wl_interface MANAGER = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, MANAGER_REQUESTS, 0, nullptr};

const wl_message POINTER_REQUESTS[] = {
    {"motion", "uff", NO_TYPES}, {"motion_absolute", "uuuuu", NO_TYPES},
    {"button", "uuu", NO_TYPES}, {"axis", "uuf", NO_TYPES},
    {"frame", "", NO_TYPES},
};
const wl_interface POINTER = {"zwlr_virtual_pointer_v1", 1, 5, POINTER_REQUESTS, 0, nullptr};

enum : std::uint32_t { MOTION_ABSOLUTE = 1, BUTTON = 2, FRAME = 4 };
const std::uint32_t LEFT_BUTTON = 0x110;   // BTN_LEFT
const std::uint32_t RIGHT_BUTTON = 0x111;  // BTN_RIGHT

struct Globals {
  wl_proxy* manager = nullptr;
  wl_seat* seat = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, MANAGER.name) == 0) {
    globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &MANAGER, 1));
  } else if (std::strcmp(interface, "wl_seat") == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}

void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener REGISTRY = {Global, GlobalRemoved};

// Event times in milliseconds, as real devices give them: a toolkit's menu ignores a release that
// seems to come too soon after the press that opened it.
std::uint32_t Now() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("virtual_pointer: no Wayland display\n", stderr);
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &REGISTRY, &globals);
  wl_display_roundtrip(display);
  if (globals.manager == nullptr || globals.seat == nullptr) {
    std::fputs("virtual_pointer: the compositor offers no virtual pointer\n", stderr);
    return 1;
  }
  wl_proxy* pointer =
      wl_proxy_marshal_constructor(globals.manager, 0, &POINTER, globals.seat, nullptr);
  wl_display_roundtrip(display);
  std::cout << "READY" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    if (command == "move" && words >> x >> y >> width >> height) {
      wl_proxy_marshal(pointer, MOTION_ABSOLUTE, Now(), x, y, width, height);
    } else if (command == "press" || command == "release") {
      std::string which;
      words >> which;
      wl_proxy_marshal(pointer, BUTTON, Now(), which == "right" ? RIGHT_BUTTON : LEFT_BUTTON,
                       command == "press" ? 1u : 0u);
    } else {
      std::cout << "UNKNOWN" << std::endl;
      continue;
    }
    wl_proxy_marshal(pointer, FRAME);
    wl_display_roundtrip(display);
    std::cout << "OK" << std::endl;
  }
  wl_proxy_destroy(pointer);
  wl_display_disconnect(display);
  return 0;
}
