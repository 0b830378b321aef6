#include "app/LoadSkin.h"

#include "face/DrawClock.h"
#include "platform/ClockWindow.h"
#include "skin/CurrentSkin.h"
#include "skin/SkinFolder.h"

bool LoadSkin(const std::wstring& name) { return LoadSkinFolder(SkinFolderPath(name)); }

bool LoadSkinFolder(const std::wstring& folderPath) { return UseSkin(ReadSkin(folderPath)); }

bool UseSkin(SkinReading reading) {
  if (!reading.check.Passed()) return false;
  // Field by field, dial first: each old image is released as the new one takes its place.
  CurrentSkin = std::move(reading.skin);
  platform::ResizeClockWindow(CurrentSkin.dialWidth, CurrentSkin.dialHeight);
  DrawClock();
  return true;
}
