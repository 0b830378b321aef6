#pragma once
// Where a Linux user keeps skins of their own, apart from the installed ones, which only root may
// change.

#include <string>

namespace platform {

// $XDG_DATA_HOME/skinclock/Theme/ (by default ~/.local/share/skinclock/Theme/), ending in a
// separator; it need not exist.
std::wstring UserSkinsFolder();

}  // namespace platform
