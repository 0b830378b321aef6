#pragma once
// A skin read into a record of its own, for tools that compose a face without a clock window.

#include "skin/CurrentSkin.h"
#include "skin/SkinCheck.h"
#include "xml/XmlDocument.h"

// Fills the record the way LoadSkin fills CurrentSkin, from a check that passed and the document
// it loaded: the four images through LoadImageFile, the dial's size from its picture, the eight
// centres through ReadCenter. Touches neither CurrentSkin nor any window. Throws only what an
// allocation raises.
void ReadSkinRecord(const SkinCheck& check, XmlDocument& document, SkinRecord& record);
