#pragma once
// The one skin in use. Written only by LoadSkin and ReleaseSkinImages; read by DrawClock.

#include "skin/SkinRecord.h"

extern SkinRecord CurrentSkin;

// Disposes of the four images, dial first, and leaves none; the numbers keep their values.
// Does nothing when no image is held.
void ReleaseSkinImages();
