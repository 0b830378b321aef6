#pragma once
// Escape ends the clock, but only the release of an Escape pressed on it: the Escape that closes
// the clock's menu goes down in the menu and comes up on the clock, which the menu made the
// foreground window; a press whose release goes elsewhere (another window, the menu) is no longer
// the clock's. The clock and the skin tool's preview follow the same rule on both platforms.

#include <utility>

class EscapeKey {
 public:
  // Escape went down on the clock.
  void Pressed() { down_ = true; }
  // Escape came up on the clock: true when that ends it.
  bool Released() { return std::exchange(down_, false); }
  // The clock lost the focus, or its menu opened.
  void Forget() { down_ = false; }

 private:
  bool down_ = false;
};
