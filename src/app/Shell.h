#pragma once
// What both shells share beyond the catalogue: the texts a user sees, so that Windows and Linux
// say the same.

// The notification icon's tip, and the balloon shown once when the icon is added.
inline constexpr wchar_t TRAY_TIP[] = L"Clock";
inline constexpr wchar_t BALLOON_TITLE[] = L"The clock program is running";
inline constexpr wchar_t BALLOON_TEXT[] = L"Use the context menu to switch skin";

#include "skin/SkinCheck.h"

#include <string>
#include <vector>

// The one message a user ever sees: no skin loaded at start.
inline constexpr wchar_t FAILURE_TEXT[] = L"Failed to load skin";
inline constexpr wchar_t FAILURE_CAPTION[] = L"Error";

// What follows FAILURE_TEXT, from its second line on: where the skins were looked for, and the
// command that says why each one there was refused.
inline std::wstring NoSkinDetail(const std::vector<std::wstring>& folders) {
  std::wstring text = L"Skins were looked for in:";
  for (const std::wstring& folder : folders) text += L"\n  " + folder;
  return text + L"\nskinclock-skin check FOLDER says why a skin there is refused.";
}

// A skin chosen from the menu and refused, said once while the skin in use stays: the title, and
// the skin's name with why it was refused, as the skin tool's verdict begins.
inline constexpr wchar_t REFUSED_TITLE[] = L"Skin not loaded";
inline std::wstring RefusedSkinText(const std::wstring& name, const SkinCheck& check) {
  return name + L": " + RefusalReason(check);
}
