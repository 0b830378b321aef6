#include "skin/SkinCheck.h"

#include "platform/Files.h"
#include "skin/SkinFolder.h"

#include <optional>

// The index is the part number used throughout, so the order must agree with the refusal numbers:
// entry 1, the hour needle, owns refusals 5, 6 and 13.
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

// Where a skin's pictures may lie: inside the folder of skins that holds it (so that skins may
// share a picture there), or inside the skin folder's own resolved place, for a skin folder that
// is a link to one elsewhere. A name or link that leads anywhere else would let a stranger's skin
// show any picture the user can read.
class PictureBounds {
 public:
  explicit PictureBounds(const std::wstring& folderPath)
      : skins_(platform::ResolvedFolder(HoldingFolder(folderPath))),
        skin_(platform::ResolvedFolder(folderPath)) {}

  // Empty when the open picture lies within; otherwise why it may not be read.
  std::wstring WhyOutside(const platform::OpenedFile& picture) const {
    const std::wstring at = picture.ResolvedPath();
    if (at.empty()) return L"where it lies could not be told, so it is not read";
    if (platform::LiesWithin(at, skins_) || platform::LiesWithin(at, skin_)) return {};
    return L"it leads out of the folder of skins" +
           (skins_.empty() ? std::wstring() : L" (" + skins_ + L")") + L", to " + at;
  }

 private:
  std::wstring skins_;
  std::wstring skin_;
};

// The few words for a picture that never became one.
std::wstring PictureRefusalReason(const SkinCheck& check) {
  const raster::PictureCost& cost = check.pictureCost;
  switch (cost.fault) {
    case raster::PictureFault::TOO_LARGE: return L"the picture is too large";
    case raster::PictureFault::TOO_MANY_SCANS: return L"the picture has too many scans";
    case raster::PictureFault::TOO_MANY_SEGMENTS:
      return cost.format == raster::ImageFormat::PNG   ? L"the picture has too many chunks"
             : cost.format == raster::ImageFormat::GIF ? L"the picture has too many blocks"
                                                       : L"the picture has too many segments";
    case raster::PictureFault::OVER_BUDGET:
      return check.picturesBytes > cost.Total() && cost.Total() <= raster::SKIN_PICTURES_BUDGET
                 ? L"the pictures take too much memory together"
                 : L"the picture takes too much memory";
    default: return L"the picture does not decode";
  }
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

void RefuseUndecodedPicture(SkinCheck& check, std::size_t part, const raster::PictureCost& cost) {
  check.refusal = PictureDoesNotDecode(part);
  check.pictureCost = cost;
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
  if (PictureIsUndecodable(check.refusal)) return file + PictureRefusalReason(check);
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
  std::optional<PictureBounds> bounds;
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
    std::wstring whyNot = WhyNameIsRefused(check.fileNames[part]);
    if (whyNot.empty()) {
      pictures[part] = platform::OpenedFile(check.imagePaths[part]);
      whyNot = pictures[part].WhyNotOpen();
    }
    if (pictures[part].IsOpen()) {
      if (!bounds) bounds.emplace(folderPath);
      whyNot = bounds->WhyOutside(pictures[part]);
    }
    if (!whyNot.empty()) {
      pictures[part] = platform::OpenedFile();
      check.refusal = FileDoesNotOpen(part);
      check.whyNotOpen = whyNot;
      check.expression = SKIN_PARTS[part].fileNameExpression;
      check.fileName = check.fileNames[part];
      check.path = check.imagePaths[part];
      return check;
    }
  }
  return check;
}
