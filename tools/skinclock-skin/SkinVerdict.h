#pragma once
// A skin folder judged as the clock would judge it, with notes for its author.

#include "skin/ReadSkin.h"

#include <string>
#include <vector>

namespace tool {

struct SkinVerdict {
  // The clock's own reading: the check (with the closer look at a refusal) and, when it passed,
  // the skin the clock would hold.
  SkinReading reading;
  // Filled only when the skin loads: what looks wrong.
  std::vector<std::wstring> warnings;
};

// Reads the folder (a separator is added when missing) as the clock does, then looks closer at
// what it found. Only exhausted memory can make it throw.
SkinVerdict JudgeSkin(const std::wstring& folderPath);

// "ok: dial W x H; centres: ..." or "refused: ...", without the folder name.
std::wstring VerdictLine(const SkinVerdict& verdict);

// "FOLDER: " and the verdict line, then a line for each warning, to standard output: as check
// and preview say it.
void PrintVerdict(const std::wstring& folder, const SkinVerdict& verdict);

// The folder's path as the skin rules want it: ending in a separator.
std::wstring WithSeparator(const std::wstring& path);

}  // namespace tool
