#include "app/LoadSkin.h"

#include "skin/SkinFolder.h"

bool LoadSkin(Clock& clock, const std::wstring& name) {
  return LoadSkinFolder(clock, SkinFolderPath(name));
}

bool LoadSkinFolder(Clock& clock, const std::wstring& folderPath) {
  return UseSkin(clock, ReadSkin(folderPath));
}

bool UseSkin(Clock& clock, SkinReading reading) {
  if (!reading.check.Passed()) return false;
  // Field by field, dial first: each old image is released as the new one takes its place.
  clock.CurrentSkin = std::move(reading.skin);
  clock.window.Resize(clock.CurrentSkin.dialWidth, clock.CurrentSkin.dialHeight);
  clock.Draw();
  return true;
}
