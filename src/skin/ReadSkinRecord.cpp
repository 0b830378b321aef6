/*
 * Fills a caller's record from a check that has already passed, walking the parts in SKIN_PARTS
 * order through two tables of pointers into the record.
 */
#include "skin/ReadSkinRecord.h"

#include "platform/Image.h"

namespace {

std::int32_t Side(const platform::ImagePtr& image, bool width) {
  if (!image) return 0;
  return static_cast<std::int32_t>(width ? platform::ImageWidth(*image)
                                         : platform::ImageHeight(*image));
}

}  // namespace

void ReadSkinRecord(const SkinCheck& check, XmlDocument& document, SkinRecord& record) {
  platform::ImagePtr* images[SKIN_PART_COUNT] = {&record.dialImage, &record.hourImage,
                                                 &record.minuteImage, &record.secondImage};
  // Two slots to a part, X then Y: part 2 writes slots 4 and 5, the minute needle's centre. The
  // order must match SKIN_PARTS.
  std::int32_t* centers[SKIN_PART_COUNT * 2] = {
      &record.dialCenterX,   &record.dialCenterY,   &record.hourCenterX,   &record.hourCenterY,
      &record.minuteCenterX, &record.minuteCenterY, &record.secondCenterX, &record.secondCenterY};
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    *images[part] = platform::LoadImageFile(check.imagePaths[part]);
    *centers[2 * part] = ReadCenter(document, SKIN_PARTS[part].centerXExpression);
    *centers[2 * part + 1] = ReadCenter(document, SKIN_PARTS[part].centerYExpression);
  }
  // Read after the loop has loaded the dial; a null image gives 0.
  record.dialWidth = Side(record.dialImage, true);
  record.dialHeight = Side(record.dialImage, false);
}
