#pragma once
// Synthetic skins of any dial size: an opaque disc with ticks and three tapered needles, scaled
// from the proportions of the 240 px Classic skin.

#include "skin/SkinRecord.h"

#include <string>

// The skin in memory, ready for ComposeFace.
SkinRecord MakeBenchSkin(int dialSize);

// Writes the same skin as PNG files and a setting.xml into `folder` (made if missing).
bool WriteBenchSkin(int dialSize, const std::wstring& folder);
