#pragma once
// A skin folder judged as the clock would judge it, with notes for its author.

#include "skin/CurrentSkin.h"
#include "skin/SkinCheck.h"

#include <string>
#include <vector>

namespace tool {

struct SkinVerdict {
  SkinCheck check;
  // Why check 1 or an image check refused, in the system's words; or a hint for a missing element.
  std::wstring detail;
  // Filled only when the skin loads: the record the clock would hold, and what looks wrong.
  SkinRecord record;
  std::vector<std::wstring> warnings;
};

// Runs the loader's checks on the folder (a separator is added when missing) and, when they pass,
// reads the skin as the loader does. Never throws: a failure inside the settings reader counts as
// the settings not loading.
SkinVerdict JudgeSkin(const std::wstring& folderPath);

// "ok: dial W x H; centres: ..." or "refused: ...", without the folder name.
std::wstring VerdictLine(const SkinVerdict& verdict);

}  // namespace tool
