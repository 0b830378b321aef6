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

namespace {

// Checks 3, 5, 7, 9 for part i; the file check follows each.
SkinRefusal FileNameMissing(std::size_t part) {
  return static_cast<SkinRefusal>(3 + 2 * static_cast<int>(part));
}
SkinRefusal FileDoesNotOpen(std::size_t part) {
  return static_cast<SkinRefusal>(4 + 2 * static_cast<int>(part));
}

}  // namespace

SkinRefusal PictureDoesNotDecode(std::size_t part) {
  return static_cast<SkinRefusal>(static_cast<int>(SkinRefusal::DIAL_DOES_NOT_DECODE) +
                                  static_cast<int>(part));
}
bool PictureIsUndecodable(SkinRefusal refusal) {
  return refusal >= SkinRefusal::DIAL_DOES_NOT_DECODE &&
         refusal <= SkinRefusal::SECOND_DOES_NOT_DECODE;
}
std::size_t RefusedPart(SkinRefusal refusal) {
  if (PictureIsUndecodable(refusal)) {
    return static_cast<std::size_t>(refusal) -
           static_cast<std::size_t>(SkinRefusal::DIAL_DOES_NOT_DECODE);
  }
  return (static_cast<std::size_t>(refusal) - 3) / 2;
}
bool FileNameIsMissing(SkinRefusal refusal) {
  return refusal >= SkinRefusal::DIAL_FILENAME_MISSING &&
         refusal <= SkinRefusal::SECOND_FILE_DOES_NOT_OPEN && static_cast<int>(refusal) % 2 == 1;
}

std::wstring ElementLabel(const std::wstring& expression) {
  const std::wstring root = L"/skin/";
  return expression.compare(0, root.size(), root) == 0 ? expression.substr(root.size())
                                                       : expression;
}

void RefuseUndecodedPicture(SkinCheck& check, std::size_t part) {
  check.refusal = PictureDoesNotDecode(part);
  check.expression = SKIN_PARTS[part].fileNameExpression;
  check.fileName = check.fileNames[part];
  check.path = check.imagePaths[part];
}

std::wstring RefusalReason(const SkinCheck& check) {
  switch (check.refusal) {
    case SkinRefusal::NONE: return {};
    case SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN: return L"setting.xml does not open";
    case SkinRefusal::SETTINGS_NOT_XML: return L"setting.xml does not load as an XML document";
    case SkinRefusal::READ_FAILED: return L"the skin could not be read";
    default: break;
  }
  const std::wstring label = ElementLabel(check.expression);
  if (FileNameIsMissing(check.refusal)) return label + L": no such element";
  const std::wstring file = label + L" \"" + check.fileName + L"\": ";
  if (PictureIsUndecodable(check.refusal)) return file + L"the picture does not decode";
  return file + L"file does not open";
}

SkinCheck CheckSkinFolder(const std::wstring& folderPath, std::optional<XmlDocument>& document,
                          SkinPictures& pictures) {
  SkinCheck check;
  check.folderPath = folderPath;
  check.settingsPath = SettingsPath(folderPath);
  check.whyNotOpen = platform::WhyFileDoesNotOpen(check.settingsPath);
  if (!check.whyNotOpen.empty()) {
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
    pictures[part] = platform::OpenedFile(check.imagePaths[part]);
    if (!pictures[part].IsOpen()) {
      check.refusal = FileDoesNotOpen(part);
      check.whyNotOpen = pictures[part].WhyNotOpen();
      check.expression = SKIN_PARTS[part].fileNameExpression;
      check.fileName = check.fileNames[part];
      check.path = check.imagePaths[part];
      return check;
    }
  }
  return check;
}
