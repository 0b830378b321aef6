/*
 * Puts a named skin in use. The folder is checked first, and only a pass leads on to giving up the
 * old images, filling CurrentSkin, resizing the window and drawing. The flag set just before the
 * release splits the failures: an earlier exception leaves the old skin whole, a later one leaves
 * no images at all.
 */
#include "skin/LoadSkin.h"

#include "face/DrawClock.h"
#include "platform/ClockWindow.h"
#include "platform/Image.h"
#include "skin/CurrentSkin.h"
#include "skin/SkinCheck.h"
#include "skin/SkinFolder.h"

#include <optional>

namespace {

std::int32_t Width(const platform::ImagePtr& image) {
  return image ? static_cast<std::int32_t>(platform::ImageWidth(*image)) : 0;
}
std::int32_t Height(const platform::ImagePtr& image) {
  return image ? static_cast<std::int32_t>(platform::ImageHeight(*image)) : 0;
}

}  // namespace

bool LoadSkin(const std::wstring& name) {
  bool oldSkinReleased = false;
  try {
    std::optional<XmlDocument> document;
    const SkinCheck check = CheckSkinFolder(SkinFolderPath(name), document);
    if (!check.Passed()) return false;

    // From here on nothing refuses the skin.
    oldSkinReleased = true;
    // The record gives up its old images before any new one loads, so a failure after this cannot
    // bring the old skin back.
    ReleaseSkinImages();
    SkinRecord& skin = CurrentSkin;
    skin.dialImage = platform::LoadImageFile(check.imagePaths[0]);
    skin.dialWidth = Width(skin.dialImage);
    skin.dialHeight = Height(skin.dialImage);
    skin.dialCenterX = ReadCenter(*document, SKIN_PARTS[0].centerXExpression);
    skin.dialCenterY = ReadCenter(*document, SKIN_PARTS[0].centerYExpression);
    // Needs only the dial's size, which must be in the record by now; the needles don't affect it.
    platform::ResizeClockWindow(skin.dialWidth, skin.dialHeight);

    skin.hourImage = platform::LoadImageFile(check.imagePaths[1]);
    skin.hourCenterX = ReadCenter(*document, SKIN_PARTS[1].centerXExpression);
    skin.hourCenterY = ReadCenter(*document, SKIN_PARTS[1].centerYExpression);
    skin.minuteImage = platform::LoadImageFile(check.imagePaths[2]);
    skin.minuteCenterX = ReadCenter(*document, SKIN_PARTS[2].centerXExpression);
    skin.minuteCenterY = ReadCenter(*document, SKIN_PARTS[2].centerYExpression);
    skin.secondImage = platform::LoadImageFile(check.imagePaths[3]);
    skin.secondCenterX = ReadCenter(*document, SKIN_PARTS[3].centerXExpression);
    skin.secondCenterY = ReadCenter(*document, SKIN_PARTS[3].centerYExpression);

    // Comes last because it reads the record, which is complete only now.
    DrawClock();
    return true;
  } catch (...) {
    // Past the release the old skin is gone; a half-made one is not drawn either.
    if (oldSkinReleased) ReleaseSkinImages();
    return false;
  }
}
