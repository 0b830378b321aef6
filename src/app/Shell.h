#pragma once
// What both shells share beyond the catalogue: the texts a user sees, so that Windows and Linux
// say the same.

// The notification icon's tip, and the balloon shown once when the icon is added.
inline constexpr wchar_t TRAY_TIP[] = L"Clock";
inline constexpr wchar_t BALLOON_TITLE[] = L"The clock program is running";
inline constexpr wchar_t BALLOON_TEXT[] = L"Use the context menu to switch skin";

// The one message a user ever sees: no skin loaded at start.
inline constexpr wchar_t FAILURE_TEXT[] = L"Failed to load skin";
inline constexpr wchar_t FAILURE_CAPTION[] = L"Error";
