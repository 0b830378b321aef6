#pragma once
// A skin folder read into a value: the ten checks, then its four images and eight centres. The one
// reader of skins: the clock puts what it reads in use (LoadSkin), the skin tool judges and renders
// it, the fuzz targets feed it.

#include "skin/SkinCheck.h"
#include "skin/SkinRecord.h"

#include <string>

struct SkinReading {
  // Passed() when the skin is usable; otherwise the first check that refused it, or READ_FAILED.
  SkinCheck check;
  // Empty unless the check passed. Then all four images are there (each may hold no picture), the
  // dial's size is its picture's, and the centres are the settings' values.
  SkinRecord skin;
};

// Checks the folder (path ending in a separator) and, when it passes, decodes the images and reads
// the centres, in the order dial, hour, minute, second needle. Touches no skin in use nor any
// window. Never throws: an error on the way gives READ_FAILED, an empty record and no paths.
SkinReading ReadSkin(const std::wstring& folderPath);
