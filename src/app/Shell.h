#pragma once
// What both shells share beyond the catalogue: the texts a user sees, so that Windows and Linux
// say the same. Every text that holds a name or a reason from a skin has its control characters
// escaped (Printable), one line at a time.

// The notification icon's tip, and the balloon shown once when the icon is added.
inline constexpr wchar_t TRAY_TIP[] = L"Clock";
inline constexpr wchar_t BALLOON_TITLE[] = L"The clock program is running";
inline constexpr wchar_t BALLOON_TEXT[] = L"Use the context menu to switch skin";

#include "app/SkinCatalogue.h"
#include "skin/SkinCheck.h"

#include <cstddef>
#include <string>
#include <vector>

// The one message a user ever sees: no skin loaded at start.
inline constexpr wchar_t FAILURE_TEXT[] = L"Failed to load skin";
inline constexpr wchar_t FAILURE_CAPTION[] = L"Error";

// The skins refused at start that the failure message names, so that it stays readable.
constexpr std::size_t MOST_REFUSALS_SHOWN = 5;

// The skins tried at start and refused, for the failure message: the first few with why, how many
// in all, and the skins folders they came from.
class StartRefusals {
 public:
  // The skin `name`, read from its skin folder `folderPath` (ending in a separator) and refused.
  void Add(const std::wstring& name, const std::wstring& folderPath, const SkinCheck& refusal);

  // "NAME: REASON (DETAIL)" for each of the first MOST_REFUSALS_SHOWN, escaped.
  const std::vector<std::wstring>& Shown() const { return shown_; }
  std::size_t Count() const { return count_; }
  // Each skins folder that held a refused skin, once, in the order they were met; each ends in a
  // separator.
  const std::vector<std::wstring>& Folders() const { return folders_; }

 private:
  std::vector<std::wstring> shown_;
  std::size_t count_ = 0;
  std::vector<std::wstring> folders_;
};

// The command that checks every skin of the folders (each ending in a separator), ready to paste
// into a terminal: on Linux `skinclock-skin check /usr/lib/skinclock/Theme/*/`, on Windows the
// tool beside the program and the wildcard it expands itself, `C:\clock\Theme\*\`; quoted where
// a name needs it.
std::wstring CheckCommand(const std::vector<std::wstring>& skinsFolders);

// The failure message, a line to each entry, escaped: FAILURE_TEXT; the skins folders looked in;
// either that none held a skin, or the refused skins with why and how many more; then the command
// that checks them.
std::vector<std::wstring> NoSkinLines(const std::vector<std::wstring>& skinsFolders,
                                      const StartRefusals& refused);

// The lines joined by line breaks, as a message box shows them.
std::wstring JoinedLines(const std::vector<std::wstring>& lines);

// Said when a skins folder holds more skins than a menu has identifiers for.
inline std::wstring UnlistedSkinsText(std::size_t unlisted) {
  return std::to_wstring(unlisted) + L" skins are not listed: the menu holds at most " +
         std::to_wstring(MAX_LISTED_SKINS);
}

// A skin chosen from the menu and refused, said once while the skin in use stays: the title, and
// the skin's name with why it was refused, as the skin tool's verdict says it, escaped.
inline constexpr wchar_t REFUSED_TITLE[] = L"Skin not loaded";
std::wstring RefusedSkinText(const std::wstring& name, const SkinCheck& check);
