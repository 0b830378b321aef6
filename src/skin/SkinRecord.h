#pragma once
// A skin as the face draws it: four decoded images and the numbers that place them.

#include "platform/Image.h"

#include <cstddef>
#include <cstdint>

// Dial, hour, minute and second needle: the order in which a skin's parts are checked, read and
// drawn.
constexpr std::size_t SKIN_PART_COUNT = 4;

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

  // Part `part` (0 to SKIN_PART_COUNT - 1, in the order above): its image and its centre, the
  // dial centre for the dial and the pivot for a needle.
  platform::ImagePtr& Image(std::size_t part);
  const platform::ImagePtr& Image(std::size_t part) const;
  std::int32_t& CenterX(std::size_t part);
  std::int32_t CenterX(std::size_t part) const;
  std::int32_t& CenterY(std::size_t part);
  std::int32_t CenterY(std::size_t part) const;
};

// Disposes of the skin's four images, dial first, and leaves none; the numbers keep their
// values. Does nothing when no image is held.
void ReleaseSkinImages(SkinRecord& skin);
