#pragma once
// Why a skin was refused, looked at closer than the checks look: what stands where a name finds
// nothing, the engine's account of settings that do not load, what a picture that does not decode
// is. ReadSkin writes it into the check of every refused skin, so that the clock and the skin tool
// say the same.

#include "skin/SkinCheck.h"
#include "xml/XmlDocument.h"

#include <string>

// The closer look at a skin refused by one of the ten checks, from the settings as they loaded,
// before any centre is read (null when setting.xml did not open). Empty when the check passed or
// nothing more is to be said.
std::wstring RefusalDetail(XmlDocument* settings, const SkinCheck& check);

// What a picture that opened and did not decode is: the bound of the clock's it passes ("is a
// JPEG of more than 100 scans, ..."), or as far as its first bytes tell ("is empty", "is a TIFF
// image; a skin's pictures must be PNG, JPEG, GIF or BMP").
std::wstring WhyNoPicture(const SkinCheck& check);

// The refusal as a skin author reads it: RefusalReason, then the detail in brackets when there is
// one ("secondNeedle/filename: no such element (<skin> has no <secondNeedle>; ...)"); empty when
// the check passed.
std::wstring RefusalText(const SkinCheck& check);
