#pragma once
// Putting a skin in use, all or nothing: what the shells call at start and for a skin command.

#include "app/Clock.h"
#include "skin/ReadSkin.h"

#include <string>

// Reads the named skin folder (ReadSkin) and, only when it passed, makes it the clock's
// CurrentSkin (the old images are released then), sizes the clock's window to its dial keeping
// the top-left corner, and draws the face. Returns false and changes nothing (skin, window, face)
// when the skin is refused or could not be read; then `refusal`, when given, receives the check
// that says why. Reading never throws; only exhausted memory, while the folder's path is made or
// the face drawn, can.
bool LoadSkin(Clock& clock, const std::wstring& name, SkinCheck* refusal = nullptr);

// The same for a skin folder given by its path (ending in a separator), wherever it lies.
bool LoadSkinFolder(Clock& clock, const std::wstring& folderPath, SkinCheck* refusal = nullptr);

// The commit step of LoadSkin, for a skin already read (from any folder): when its check passed,
// it becomes the clock's CurrentSkin, the window takes its dial's size and the face is drawn;
// otherwise nothing changes, `refusal` (when given) receives the check and the result is false.
bool UseSkin(Clock& clock, SkinReading reading, SkinCheck* refusal = nullptr);
