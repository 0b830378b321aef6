#include "skin/SkinCheck.h"

#include "platform/Files.h"
#include "skin/SkinFolder.h"

const std::array<SkinPart, SKIN_PART_COUNT> SKIN_PARTS = {{
    {L"dial", L"/skin/dial/filename", L"/skin/dial/centerX", L"/skin/dial/centerY"},
    {L"hourNeedle", L"/skin/hourNeedle/filename", L"/skin/hourNeedle/centerX",
     L"/skin/hourNeedle/centerY"},
    {L"minuteNeedle", L"/skin/minuteNeedle/filename", L"/skin/minuteNeedle/centerX",
     L"/skin/minuteNeedle/centerY"},
    {L"secondNeedle", L"/skin/secondNeedle/filename", L"/skin/secondNeedle/centerX",
     L"/skin/secondNeedle/centerY"},
}};

// Checks 3, 5, 7, 9 for part i; the file check follows each.
SkinRefusal FileNameMissing(std::size_t part) {
  return static_cast<SkinRefusal>(3 + 2 * static_cast<int>(part));
}
SkinRefusal FileDoesNotOpen(std::size_t part) {
  return static_cast<SkinRefusal>(4 + 2 * static_cast<int>(part));
}
std::size_t RefusedPart(SkinRefusal refusal) {
  return (static_cast<std::size_t>(refusal) - 3) / 2;
}
bool FileNameIsMissing(SkinRefusal refusal) { return static_cast<int>(refusal) % 2 == 1; }

SkinCheck CheckSkinFolder(const std::wstring& folderPath, std::optional<XmlDocument>& document) {
  SkinCheck check;
  check.folderPath = folderPath;
  check.settingsPath = SettingsPath(folderPath);
  if (!platform::FileExists(check.settingsPath)) {
    check.refusal = SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN;
    check.path = check.settingsPath;
    return check;
  }
  document.emplace();
  if (!document->Load(check.settingsPath)) {
    check.refusal = SkinRefusal::SETTINGS_NOT_XML;
    check.path = check.settingsPath;
    check.settingsFault = document->LoadFault();
    return check;
  }
  // One handle serves all four lookups; each looked-up result is dropped once assigned.
  XmlNode handle;
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    {
      XmlNode result = document->SelectNode(SKIN_PARTS[part].fileNameExpression);
      handle.Assign(result);
    }
    if (handle.IsEmpty()) {
      check.refusal = FileNameMissing(part);
      check.expression = SKIN_PARTS[part].fileNameExpression;
      return check;
    }
    check.fileNames[part] = handle.GetText();
    check.imagePaths[part] = ImagePath(folderPath, check.fileNames[part]);
    if (!platform::FileExists(check.imagePaths[part])) {
      check.refusal = FileDoesNotOpen(part);
      check.expression = SKIN_PARTS[part].fileNameExpression;
      check.fileName = check.fileNames[part];
      check.path = check.imagePaths[part];
      return check;
    }
  }
  return check;
}
