#pragma once
// The one skin in use. Written only by LoadSkin and ReleaseSkinImages; read by DrawClock.

#include "platform/Image.h"

#include <cstdint>

struct SkinRecord {
  platform::ImagePtr dialImage;
  platform::ImagePtr hourImage;
  platform::ImagePtr minuteImage;
  platform::ImagePtr secondImage;
  std::int32_t dialWidth = 0;
  std::int32_t dialHeight = 0;
  std::int32_t dialCenterX = 0;
  std::int32_t dialCenterY = 0;
  std::int32_t hourCenterX = 0;
  std::int32_t hourCenterY = 0;
  std::int32_t minuteCenterX = 0;
  std::int32_t minuteCenterY = 0;
  std::int32_t secondCenterX = 0;
  std::int32_t secondCenterY = 0;
};

extern SkinRecord CurrentSkin;

// Disposes of the four images, dial first, and leaves none; the numbers keep their values.
// Does nothing when no image is held.
void ReleaseSkinImages();
