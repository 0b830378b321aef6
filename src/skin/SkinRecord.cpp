/*
 * Lets loops reach a skin's separately named images and centres by part number: each accessor
 * takes a member pointer from a constant table and applies it to its own record.
 */
#include "skin/SkinRecord.h"

namespace {

using ImageField = platform::ImagePtr SkinRecord::*;
using NumberField = std::int32_t SkinRecord::*;

// All three tables must keep the same part order: index 2 gives minuteImage here, minuteCenterX
// and minuteCenterY below.
constexpr ImageField IMAGES[SKIN_PART_COUNT] = {&SkinRecord::dialImage, &SkinRecord::hourImage,
                                                &SkinRecord::minuteImage, &SkinRecord::secondImage};
constexpr NumberField CENTERS_X[SKIN_PART_COUNT] = {
    &SkinRecord::dialCenterX, &SkinRecord::hourCenterX, &SkinRecord::minuteCenterX,
    &SkinRecord::secondCenterX};
constexpr NumberField CENTERS_Y[SKIN_PART_COUNT] = {
    &SkinRecord::dialCenterY, &SkinRecord::hourCenterY, &SkinRecord::minuteCenterY,
    &SkinRecord::secondCenterY};

}  // namespace

// The index is unchecked, so part must be below SKIN_PART_COUNT.
platform::ImagePtr& SkinRecord::Image(std::size_t part) { return this->*IMAGES[part]; }
const platform::ImagePtr& SkinRecord::Image(std::size_t part) const { return this->*IMAGES[part]; }
std::int32_t& SkinRecord::CenterX(std::size_t part) { return this->*CENTERS_X[part]; }
std::int32_t SkinRecord::CenterX(std::size_t part) const { return this->*CENTERS_X[part]; }
std::int32_t& SkinRecord::CenterY(std::size_t part) { return this->*CENTERS_Y[part]; }
std::int32_t SkinRecord::CenterY(std::size_t part) const { return this->*CENTERS_Y[part]; }

void ReleaseSkinImages(SkinRecord& skin) {
  // Ascending part numbers release the dial first.
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) skin.Image(part).reset();
}
