#pragma once
// A skin folder read into a value: the ten checks, then its four images and eight centres. The one
// reader of skins: the clock puts what it reads in use (LoadSkin), the skin tool judges and renders
// it, the fuzz targets feed it.

#include "skin/SkinCheck.h"
#include "skin/SkinRecord.h"

#include <functional>
#include <string>

struct SkinReading {
  // Passed() when the skin is usable; otherwise the first check that refused it, the first part
  // whose picture did not decode, or READ_FAILED, with the closer look at why in its detail.
  SkinCheck check;
  // Empty unless the check passed. Then all four images hold a picture, the dial's size is its
  // picture's, and the centres are the settings' values held to +-CENTER_LIMIT.
  SkinRecord skin;
};

// The largest centre, either way, that a skin may give: far beyond any picture a skin may hold,
// and far enough inside 32 bits that the drawing's arithmetic on it cannot overflow.
constexpr std::int32_t CENTER_LIMIT = 1000000;

// A centre as the settings give it, held to +-CENTER_LIMIT.
std::int32_t HeldCenter(std::int32_t value);

// Handed the settings as they loaded (null when the file did not open) and the check, once the
// checks are done and before any centre is read: the texts as their author wrote them, which
// reading the centres changes (ReadInt writes "0" into an empty one). For a tool that looks closer.
using SettingsLook = std::function<void(XmlDocument* settings, const SkinCheck& check)>;

// Checks the folder (path ending in a separator) and, when it passes, decodes the images from the
// files the check opened and reads the centres, in the order dial, hour, minute, second needle,
// stopping at the first picture that does not decode. Touches no skin in use nor any window. Never
// throws: an error on the way gives READ_FAILED, an empty record and no paths. `look`, when given,
// is called once, between the checks and the decoding.
SkinReading ReadSkin(const std::wstring& folderPath, const SettingsLook& look = {});
