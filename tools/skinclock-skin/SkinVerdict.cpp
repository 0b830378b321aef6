#include "SkinVerdict.h"

#include "FileHints.h"
#include "SettingsHints.h"
#include "ToolPlatform.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "raster/ImageCheck.h"
#include "skin/SkinFolder.h"
#include "xml/DecimalText.h"
#include "xml/FileSizeCap.h"
#include "xml/XmlDocument.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace tool {

namespace {

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Up to `limit` bytes from the start of a regular file, opened as the clock opens it; empty when
// it has none or can't be read. A pipe or a kernel file such as /proc/kmsg (which gives its size
// as 0, and whose read takes the messages from the log) is not read at all.
std::string ReadFileStart(const std::wstring& path, std::size_t limit) {
  platform::OpenedFile file(path);
  const std::optional<std::uint64_t> size = file.RegularFileSize();
  if (!size || *size == 0) return {};
  std::string bytes(limit, '\0');
  bytes.resize(file.Read(bytes.data(), limit));
  return bytes;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trimmed(const std::wstring& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Digits with at most one leading sign, nothing else, within 32 bits.
bool IsPlainInteger(const std::wstring& text) {
  const bool negative = !text.empty() && text[0] == L'-';
  const std::size_t start = (!text.empty() && (negative || text[0] == L'+')) ? 1 : 0;
  const std::wstring digits = text.substr(start);
  if (digits.empty() || digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
    return false;
  }
  const std::size_t first = digits.find_first_not_of(L'0');
  if (first == std::wstring::npos) return true;
  const std::wstring significant = digits.substr(first);
  const std::wstring limit = negative ? L"2147483648" : L"2147483647";
  return significant.size() < limit.size() ||
         (significant.size() == limit.size() && significant <= limit);
}

// What a centre element's text will read as, when that is not what it seems to say. Nothing for
// a value that an attribute already names.
void NoteCenterText(XmlDocument& document, std::size_t part, const wchar_t* expression,
                    const std::vector<std::wstring>& covered, std::vector<std::wstring>& warnings) {
  const std::wstring label = ElementLabel(expression);
  const XmlNode node = document.SelectNode(expression);
  if (node.IsEmpty()) {
    const std::wstring value = label.substr(label.find(L'/') + 1);
    if (std::find(covered.begin(), covered.end(), value) != covered.end()) return;
    warnings.push_back(label + L" is missing: it counts as 0" +
                       MissingValueHint(document, part, value));
    return;
  }
  const std::wstring text = node.GetText();
  const std::wstring value = Trimmed(text);
  const std::int32_t held = HeldCenter(xml::ParseDecimal(text));
  const std::wstring reads = std::to_wstring(held);
  if (value.empty()) {
    warnings.push_back(label + L" is empty: it counts as 0");
  } else if (!IsPlainInteger(value)) {
    warnings.push_back(label + L" " + Quoted(text) + L" is not a whole number: it counts as " +
                       reads);
  } else if (held != xml::ParseDecimal(text)) {
    warnings.push_back(label + L" " + value + L" is beyond " + std::to_wstring(CENTER_LIMIT) +
                       L" either way: it counts as " + reads);
  }
}

// What the settings say beyond the values the clock reads: attributes that should have been
// elements, and centres that are not what they seem.
void NoteSettings(XmlDocument& document, std::vector<std::wstring>& warnings) {
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    std::vector<std::wstring> covered;
    const std::wstring attributes = ValueAttributesHint(document, part, &covered);
    if (!attributes.empty()) warnings.push_back(attributes);
    NoteCenterText(document, part, SKIN_PARTS[part].centerXExpression, covered, warnings);
    NoteCenterText(document, part, SKIN_PARTS[part].centerYExpression, covered, warnings);
  }
}

// Enough of a picture's start to tell its format.
constexpr std::size_t PICTURE_START_BYTES = 4096;

std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

const char* FormatName(raster::ImageFormat format) {
  switch (format) {
    case raster::ImageFormat::PNG: return "PNG";
    case raster::ImageFormat::BMP: return "BMP";
    case raster::ImageFormat::GIF: return "GIF";
    case raster::ImageFormat::JPEG: return "JPEG";
    case raster::ImageFormat::UNKNOWN: break;
  }
  return "picture";
}

std::wstring Megabytes(std::uint64_t bytes) {
  return std::to_wstring((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + L" MB";
}

// "a PNG of 20000 x 12 pixels", or "a file of 300 MB" where nothing of it was read.
std::wstring PictureNamed(const raster::PictureCost& cost) {
  if (cost.format == raster::ImageFormat::UNKNOWN) return L"a file of " + Megabytes(cost.heldBytes);
  return L"a " + Wide(FormatName(cost.format)) + L" of " + std::to_wstring(cost.width) + L" x " +
         std::to_wstring(cost.height) + L" pixels";
}

// Why a picture's bytes never reached a decoder, when a bound of the clock's is why.
std::wstring BeyondBound(const SkinCheck& check) {
  const raster::PictureCost& cost = check.pictureCost;
  const std::wstring format = Wide(FormatName(cost.format));
  switch (cost.fault) {
    case raster::PictureFault::TOO_LARGE:
      return L"is " + PictureNamed(cost) + L", more than the clock takes (at most " +
             std::to_wstring(raster::MAX_PICTURE_SIDE) + L" pixels a side)";
    case raster::PictureFault::TOO_MANY_SCANS:
      return L"is a JPEG of more than " + std::to_wstring(raster::MAX_JPEG_SCANS) +
             L" scans, which the clock does not take: each scan is a pass over the whole picture";
    case raster::PictureFault::TOO_MANY_SEGMENTS: {
      const wchar_t* parts = cost.format == raster::ImageFormat::PNG   ? L" chunks"
                             : cost.format == raster::ImageFormat::GIF ? L" blocks"
                                                                       : L" segments";
      return L"is a " + format + L" of more than " + std::to_wstring(raster::MAX_PICTURE_SEGMENTS) +
             parts + L" beside its pixels, which the clock does not take";
    }
    case raster::PictureFault::OVER_BUDGET: {
      const std::wstring budget = Megabytes(raster::SKIN_PICTURES_BUDGET);
      if (check.picturesBytes <= cost.Total() || cost.Total() > raster::SKIN_PICTURES_BUDGET) {
        return L"is " + PictureNamed(cost) + L", which takes " + Megabytes(cost.Total()) +
               L" to decode, more than the clock takes (at most " + budget +
               L" for a skin's four pictures together)";
      }
      return L"is " + PictureNamed(cost) + L", and the skin's pictures up to it take " +
             Megabytes(check.picturesBytes) + L" to decode, more than the clock takes (at most " +
             budget + L" for the four together)";
    }
    default: return {};
  }
}

// Why a picture loaded as none: a bound, or as far as its first bytes tell.
std::wstring WhyNoPicture(const SkinCheck& check) {
  const std::wstring bound = BeyondBound(check);
  if (!bound.empty()) return bound;
  const std::string start = ReadFileStart(check.path, PICTURE_START_BYTES);
  if (start.empty() && FileSize(check.path) == 0) return L"is empty";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(start.data());
  const std::wstring rule = L"; a skin's pictures must be PNG, JPEG, GIF or BMP";
  if (const char* format = raster::ForeignFormatOf(bytes, start.size())) {
    return L"is " + Wide(format) + rule;
  }
  const raster::ImageFormat format = raster::ImageFormatOf(bytes, start.size());
  if (!start.empty() && format == raster::ImageFormat::UNKNOWN) {
    return L"is in a format this clock does not know" + rule;
  }
  return L"holds no picture this clock can decode";
}

void NoteImages(SkinVerdict& verdict) {
  const SkinRecord& skin = verdict.reading.skin;
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    const platform::Image& image = *skin.Image(part);
    const std::int64_t width = platform::ImageWidth(image);
    const std::int64_t height = platform::ImageHeight(image);
    const std::int64_t x = skin.CenterX(part);
    const std::int64_t y = skin.CenterY(part);
    // Centres are points between pixels, so the far edges still count as inside.
    if (x < 0 || y < 0 || x > width || y > height) {
      verdict.warnings.push_back(std::wstring(SKIN_PARTS[part].element) + L" centre (" +
                                 std::to_wstring(x) + L", " + std::to_wstring(y) +
                                 L") lies outside its " + std::to_wstring(width) + L" x " +
                                 std::to_wstring(height) + L" image");
    }
  }
}

// Whether a file name that does not open here would open on Windows, and then why not here.
std::wstring WindowsWouldOpen(const SkinCheck& check, XmlDocument* settings, std::size_t part) {
  if (OnWindows()) return {};
  const std::wstring found = FoundAsWindowsFinds(check.folderPath, check.fileName);
  // The very name is there and did not open (no permission, a dangling link, a device): Windows
  // would find that same file, so nothing here says it would open it.
  if (found.empty() || found == check.fileName) return {};
  std::wstring why;
  if (check.fileName.find(L'\\') != std::wstring::npos) {
    why = L"a backslash does not separate folders here, use /";
  } else if (found.size() != check.fileName.size()) {
    why = L"a name's trailing dots and spaces count here";
  } else {
    why = L"the folder has " + found + L", and names match case included here";
  }
  why += L": Windows would open " + found;
  // The skin loads there when every name after this one opens there too.
  bool rest = settings != nullptr;
  for (std::size_t later = part + 1; rest && later < SKIN_PART_COUNT; ++later) {
    const XmlNode node = settings->SelectNode(SKIN_PARTS[later].fileNameExpression);
    const std::wstring name = node.GetText();
    rest = !node.IsEmpty() && (platform::FileExists(ImagePath(check.folderPath, name)) ||
                               !FoundAsWindowsFinds(check.folderPath, name).empty());
  }
  return rest ? why + L", so the skin would load on Windows" : why;
}

std::wstring OpenFailure(const SkinCheck& check, XmlDocument* settings, std::size_t part) {
  if (check.fileName.empty()) return L"an empty name names the skin folder itself";
  std::wstring why = check.whyNotOpen;
  const std::wstring windows = WindowsWouldOpen(check, settings, part);
  if (!windows.empty()) return why + L"; " + windows;
  if (!OnWindows() && check.fileName.find(L'\\') != std::wstring::npos) {
    why += L"; a backslash does not separate folders here, use /";
  }
  return why;
}

std::wstring SettingsFailure(const SkinCheck& check, const XmlDocument* settings) {
  if (check.settingsFault == XmlLoadFault::DOCUMENT_TYPE) {
    return L"it has a document type declaration, which the clock does not accept";
  }
  const std::int64_t size = FileSize(check.settingsPath);
  if (size == 0) return L"the file is empty";
  if (size > 0 && static_cast<std::uint64_t>(size) > xml::SETTINGS_FILE_SIZE_CAP) {
    return L"larger than " + std::to_wstring(xml::SETTINGS_FILE_SIZE_CAP / 1024) + L" KB";
  }
  // The engine's account of it, which the clock never asks for.
  XmlLoadError error;
  try {
    if (settings != nullptr) error = settings->LoadError();
  } catch (...) {
    // The engine refused its set-up this time: no account.
  }
  if (error.reason.empty()) return L"it is not well-formed XML";
  if (error.line <= 0) return error.reason;
  return L"line " + std::to_wstring(error.line) + L", column " + std::to_wstring(error.column) +
         L": " + error.reason;
}

// A warning for each name that opens here but would not on the other platform.
void NotePlatforms(const SkinCheck& check, std::vector<std::wstring>& warnings) {
  const auto note = [&](const std::wstring& what, const std::wstring& fileName) {
    const std::wstring why = OnWindows() ? WhyLinuxWouldNotOpen(check.folderPath, fileName)
                                         : WhyWindowsWouldNotOpen(check.folderPath, fileName);
    if (!why.empty()) {
      warnings.push_back(
          what + L" " + why +
          (OnWindows() ? L": Linux would refuse the skin" : L": Windows would refuse the skin"));
    }
  };
  note(L"setting.xml", L"setting.xml");
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    note(ElementLabel(SKIN_PARTS[part].fileNameExpression) + L" " + Quoted(check.fileNames[part]),
         check.fileNames[part]);
  }
}

// What the checks' verdict and the settings as written say, while the reader still holds them so.
void LookAtSettings(XmlDocument* settings, const SkinCheck& check, const std::wstring& folderPath,
                    SkinVerdict& verdict) {
  switch (check.refusal) {
    case SkinRefusal::NONE:
      if (settings != nullptr) NoteSettings(*settings, verdict.warnings);
      break;
    case SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN:
      if (IsFolder(folderPath)) {
        verdict.detail = check.whyNotOpen;
        const std::wstring hint = MissingSettingsHint(check.folderPath);
        if (!hint.empty()) verdict.detail += L"; " + hint;
      } else {
        verdict.detail =
            FileSize(folderPath) >= 0 ? L"it is a file, not a folder" : L"no such folder";
      }
      break;
    case SkinRefusal::SETTINGS_NOT_XML: verdict.detail = SettingsFailure(check, settings); break;
    default: {
      const std::size_t part = RefusedPart(check.refusal);
      if (!FileNameIsMissing(check.refusal)) {
        verdict.detail = OpenFailure(check, settings, part);
      } else if (settings != nullptr) {
        verdict.detail = MissingFileNameHint(*settings, part);
      }
      break;
    }
  }
}

}  // namespace

SkinVerdict JudgeSkin(const std::wstring& folderPath) {
  SkinVerdict verdict;
  verdict.reading =
      ReadSkin(WithSeparator(folderPath), [&](XmlDocument* settings, const SkinCheck& check) {
        LookAtSettings(settings, check, folderPath, verdict);
      });
  const SkinCheck& check = verdict.reading.check;
  if (check.Passed()) {
    NoteImages(verdict);
    NotePlatforms(check, verdict.warnings);
  } else if (check.refusal == SkinRefusal::READ_FAILED || PictureIsUndecodable(check.refusal)) {
    // Refused after the look: what it noted was for a skin that loads.
    verdict.warnings.clear();
    verdict.detail = check.refusal == SkinRefusal::READ_FAILED
                         ? L"the XML reader or the memory failed while reading it"
                         : L"it " + WhyNoPicture(check);
  }
  return verdict;
}

void PrintVerdict(const std::wstring& folder, const SkinVerdict& verdict) {
  PrintLine(folder + L": " + VerdictLine(verdict));
  for (const std::wstring& warning : verdict.warnings) PrintLine(L"  warning: " + warning);
}

std::wstring WithSeparator(const std::wstring& path) {
  if (!path.empty() && (path.back() == platform::PATH_SEPARATOR || path.back() == L'/')) {
    return path;
  }
  return path + platform::PATH_SEPARATOR;
}

std::wstring VerdictLine(const SkinVerdict& verdict) {
  const SkinCheck& check = verdict.reading.check;
  switch (check.refusal) {
    case SkinRefusal::NONE: {
      const SkinRecord& skin = verdict.reading.skin;
      auto point = [](std::int32_t x, std::int32_t y) {
        return L"(" + std::to_wstring(x) + L", " + std::to_wstring(y) + L")";
      };
      return L"ok: dial " + std::to_wstring(skin.dialWidth) + L" x " +
             std::to_wstring(skin.dialHeight) + L"; centres: dial " +
             point(skin.dialCenterX, skin.dialCenterY) + L", hourNeedle " +
             point(skin.hourCenterX, skin.hourCenterY) + L", minuteNeedle " +
             point(skin.minuteCenterX, skin.minuteCenterY) + L", secondNeedle " +
             point(skin.secondCenterX, skin.secondCenterY);
    }
    default: return L"refused: " + RefusalReason(check) + L" (" + verdict.detail + L")";
  }
}

}  // namespace tool
