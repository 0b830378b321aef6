#include "skin/ReadSkin.h"

#include "platform/Image.h"
#include "skin/RefusalDetail.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// 0 when the element is missing, empty or not a number. ReadInt writes "0" into an empty element of
// this document, so whoever wants the texts as the author wrote them reads a document of its own.
std::int32_t ReadCenter(XmlDocument& document, const wchar_t* expression) {
  XmlNode node = document.SelectNode(expression);
  return HeldCenter(node.ReadInt());
}

// The closer look at a refusal; a failure while looking leaves the refusal as the check made it.
void Explain(XmlDocument* settings, SkinCheck& check) {
  try {
    check.detail = RefusalDetail(settings, check);
  } catch (...) {
    check.detail.clear();
  }
}

std::int32_t Width(const platform::ImagePtr& image) {
  return image ? static_cast<std::int32_t>(platform::ImageWidth(*image)) : 0;
}
std::int32_t Height(const platform::ImagePtr& image) {
  return image ? static_cast<std::int32_t>(platform::ImageHeight(*image)) : 0;
}

// Reads the four pictures' files and looks at each before any is decoded: a picture a decoder
// must not see, or one that takes the skin beyond its budget, refuses the skin with nothing
// decoded. The budget counts every picture's file and pixels, which are held together, and the
// largest decoder's needs beside them, since one picture decodes at a time.
bool ReadWithinBudget(SkinPictures& pictures,
                      std::array<platform::PictureFile, SKIN_PART_COUNT>& files, SkinCheck& check) {
  std::uint64_t held = 0;
  std::uint64_t work = 0;
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    const std::optional<std::uint64_t> size = pictures[part].RegularFileSize();
    raster::PictureCost cost;
    std::uint64_t together = 0;
    if (size && held + *size > raster::SKIN_PICTURES_BUDGET) {
      // Not even read: its bytes alone would pass the budget.
      cost.fault = raster::PictureFault::OVER_BUDGET;
      cost.heldBytes = *size;
      together = held + *size;
    } else {
      files[part] = platform::ReadPictureFile(std::move(pictures[part]));
      if (!files[part].IsRead()) {
        RefuseUndecodedPicture(check, part);
        return false;
      }
      cost = raster::CostOf(files[part].Bytes(), files[part].Size());
      together = held + cost.heldBytes + std::max(work, cost.workBytes);
      if (cost.fault == raster::PictureFault::NONE && together > raster::SKIN_PICTURES_BUDGET) {
        cost.fault = raster::PictureFault::OVER_BUDGET;
      }
    }
    if (cost.fault != raster::PictureFault::NONE) {
      RefuseUndecodedPicture(check, part, cost);
      if (cost.fault == raster::PictureFault::OVER_BUDGET) check.picturesBytes = together;
      return false;
    }
    held += cost.heldBytes;
    work = std::max(work, cost.workBytes);
  }
  return true;
}

}  // namespace

std::int32_t HeldCenter(std::int32_t value) {
  return std::clamp(value, -CENTER_LIMIT, CENTER_LIMIT);
}

SkinReading ReadSkin(const std::wstring& folderPath, const SettingsLook& look) {
  SkinReading reading;
  try {
    std::optional<XmlDocument> document;
    SkinPictures pictures;
    reading.check = CheckSkinFolder(folderPath, document, pictures);
    if (!reading.check.Passed()) Explain(document ? &*document : nullptr, reading.check);
    if (look) look(document ? &*document : nullptr, reading.check);
    if (!reading.check.Passed()) return reading;
    std::array<platform::PictureFile, SKIN_PART_COUNT> files;
    if (!ReadWithinBudget(pictures, files, reading.check)) {
      Explain(nullptr, reading.check);
      return reading;
    }
    SkinRecord& skin = reading.skin;
    for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
      skin.Image(part) = platform::DecodePicture(std::move(files[part]));
      if (Width(skin.Image(part)) == 0 || Height(skin.Image(part)) == 0) {
        // What did decode goes with the record, before the next skin is tried.
        reading.skin = SkinRecord{};
        RefuseUndecodedPicture(reading.check, part);
        Explain(nullptr, reading.check);
        return reading;
      }
      skin.CenterX(part) = ReadCenter(*document, SKIN_PARTS[part].centerXExpression);
      skin.CenterY(part) = ReadCenter(*document, SKIN_PARTS[part].centerYExpression);
    }
    skin.dialWidth = Width(skin.dialImage);
    skin.dialHeight = Height(skin.dialImage);
  } catch (...) {
    // Whatever was decoded goes with the record; nothing of a half-read skin is handed on.
    reading.skin = SkinRecord{};
    reading.check = SkinCheck{};
    reading.check.refusal = SkinRefusal::READ_FAILED;
    Explain(nullptr, reading.check);
  }
  return reading;
}
