#include "app/LoadSkin.h"

#include "skin/SkinFolder.h"

bool LoadSkin(Clock& clock, const std::wstring& name, SkinCheck* refusal) {
  return LoadSkinFolder(clock, SkinFolderPath(name), refusal);
}

bool LoadSkinFolder(Clock& clock, const std::wstring& folderPath, SkinCheck* refusal) {
  return UseSkin(clock, ReadSkin(folderPath), refusal);
}

bool UseSkin(Clock& clock, SkinReading reading, SkinCheck* refusal) {
  if (!reading.check.Passed()) {
    if (refusal != nullptr) *refusal = std::move(reading.check);
    return false;
  }
  // Field by field, dial first: each old image is released as the new one takes its place.
  clock.CurrentSkin = std::move(reading.skin);
  if (clock.window != nullptr) {
    clock.window->Resize(clock.CurrentSkin.dialWidth, clock.CurrentSkin.dialHeight);
  }
  clock.Draw();
  return true;
}
