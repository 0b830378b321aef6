#pragma once
// Putting a skin in use, all or nothing.

#include <string>

// Checks the named skin folder's settings and four image files, then replaces CurrentSkin with
// the skin, sizes the clock window to its dial (top-left kept) and draws the face. Returns false
// and changes nothing when a check refuses the skin or an error arises before the old images are
// given up. Never throws.
bool LoadSkin(const std::wstring& name);
