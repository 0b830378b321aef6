#pragma once
// The ten checks that decide whether a skin folder is usable, in their fixed order. LoadSkin runs
// them before it gives up anything of the skin in use; a skin author's tool runs the same code to
// learn which check refused a skin and why.

#include "xml/XmlDocument.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Which check refused a skin, numbered in the order the checks run; NONE when all ten passed.
enum class SkinRefusal {
  NONE = 0,
  SETTINGS_FILE_DOES_NOT_OPEN = 1,
  SETTINGS_NOT_XML = 2,
  DIAL_FILENAME_MISSING = 3,
  DIAL_FILE_DOES_NOT_OPEN = 4,
  HOUR_FILENAME_MISSING = 5,
  HOUR_FILE_DOES_NOT_OPEN = 6,
  MINUTE_FILENAME_MISSING = 7,
  MINUTE_FILE_DOES_NOT_OPEN = 8,
  SECOND_FILENAME_MISSING = 9,
  SECOND_FILE_DOES_NOT_OPEN = 10,
};

// One image of a skin and the settings expressions that describe it.
struct SkinPart {
  const wchar_t* element;
  const wchar_t* fileNameExpression;
  const wchar_t* centerXExpression;
  const wchar_t* centerYExpression;
};

// Dial, hour, minute and second needle: the order in which they are checked and loaded.
constexpr std::size_t SKIN_PART_COUNT = 4;
extern const std::array<SkinPart, SKIN_PART_COUNT> SKIN_PARTS;

struct SkinCheck {
  SkinRefusal refusal = SkinRefusal::NONE;
  std::wstring folderPath;
  std::wstring settingsPath;
  // For a refusal by checks 3 to 10: the expression looked up and, from check 4 on, the element's
  // text and the path that did not open (for check 1, `path` is the settings path).
  std::wstring expression;
  std::wstring fileName;
  std::wstring path;
  // The file names and image paths of the parts checked so far; all four when the skin passed.
  std::array<std::wstring, SKIN_PART_COUNT> fileNames;
  std::array<std::wstring, SKIN_PART_COUNT> imagePaths;
  // The eight centres, dial x, y first; filled only by the one-argument CheckSkinFolder.
  std::array<std::int32_t, SKIN_PART_COUNT * 2> centers{};

  bool Passed() const { return refusal == SkinRefusal::NONE; }
};

// Runs the ten checks on the folder (path ending in a separator). The document is made only after
// the settings file opens; when the checks pass it holds the loaded settings. Never throws except
// what XmlDocument::Load or an allocation raises.
SkinCheck CheckSkinFolder(const std::wstring& folderPath, std::optional<XmlDocument>& document);

// The same checks for a tool, which also reads the eight centres of a skin that passed. Never
// throws: an error inside counts as a refusal by check 2 (the settings did not load).
SkinCheck CheckSkinFolder(const std::wstring& folderPath);

// The integer value at the expression; 0 when it is missing, empty or not a number.
std::int32_t ReadCenter(XmlDocument& document, const wchar_t* expression);
