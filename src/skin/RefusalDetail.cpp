#include "skin/RefusalDetail.h"

#include "platform/Files.h"
#include "raster/ImageCheck.h"
#include "skin/FileHints.h"
#include "skin/SettingsHints.h"
#include "skin/SkinFolder.h"
#include "xml/FileSizeCap.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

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

// Enough of a picture's start to find its size, past whatever a JPEG puts before its frame.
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
  const std::int64_t size = platform::FileSize(check.settingsPath);
  if (size == 0) return L"the file is empty";
  if (size > 0 && static_cast<std::uint64_t>(size) > xml::SETTINGS_FILE_SIZE_CAP) {
    return L"larger than " + std::to_wstring(xml::SETTINGS_FILE_SIZE_CAP / 1024) + L" KB";
  }
  // The engine's account of it, which the checks never ask for.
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

std::wstring SettingsMissing(const SkinCheck& check) {
  if (platform::IsFolder(check.folderPath)) {
    const std::wstring hint = MissingSettingsHint(check.folderPath);
    return hint.empty() ? check.whyNotOpen : check.whyNotOpen + L"; " + hint;
  }
  // The folder as named, without the separator its path ends in.
  const std::wstring named = check.folderPath.substr(0, check.folderPath.size() - 1);
  return platform::FileSize(named) >= 0 ? L"it is a file, not a folder" : L"no such folder";
}

}  // namespace

std::wstring RefusalDetail(XmlDocument* settings, const SkinCheck& check) {
  switch (check.refusal) {
    case SkinRefusal::NONE: return {};
    case SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN: return SettingsMissing(check);
    case SkinRefusal::SETTINGS_NOT_XML: return SettingsFailure(check, settings);
    case SkinRefusal::READ_FAILED: return L"the XML reader or the memory failed while reading it";
    default: break;
  }
  const std::size_t part = RefusedPart(check.refusal);
  if (PictureIsUndecodable(check.refusal)) return L"it " + WhyNoPicture(check);
  if (!FileNameIsMissing(check.refusal)) return OpenFailure(check, settings, part);
  return settings != nullptr ? MissingFileNameHint(*settings, part) : std::wstring();
}

namespace {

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

}  // namespace

std::wstring WhyNoPicture(const SkinCheck& check) {
  const std::wstring bound = BeyondBound(check);
  if (!bound.empty()) return bound;
  const std::string start = ReadFileStart(check.path, PICTURE_START_BYTES);
  if (start.empty() && platform::FileSize(check.path) == 0) return L"is empty";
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

std::wstring RefusalText(const SkinCheck& check) {
  const std::wstring reason = RefusalReason(check);
  return check.detail.empty() ? reason : reason + L" (" + check.detail + L")";
}
