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
constexpr std::size_t PICTURE_START_BYTES = 1024 * 1024;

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
  if (OnWindows() && IsUtf32(check.settingsPath)) {
    return L"it is in UTF-32, which the Windows engine does not read (Linux does): save it as "
           L"UTF-8";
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
  if (PictureIsUndecodable(check.refusal)) return L"it " + WhyNoPicture(check.path);
  if (!FileNameIsMissing(check.refusal)) return OpenFailure(check, settings, part);
  return settings != nullptr ? MissingFileNameHint(*settings, part) : std::wstring();
}

std::wstring WhyNoPicture(const std::wstring& path) {
  const std::string start = ReadFileStart(path, PICTURE_START_BYTES);
  if (start.empty() && platform::FileSize(path) == 0) return L"is empty";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(start.data());
  const std::wstring rule = L"; a skin's pictures must be PNG, JPEG, GIF or BMP";
  if (const char* format = raster::ForeignFormatOf(bytes, start.size())) {
    return L"is " + Wide(format) + rule;
  }
  const raster::ImageFormat format = raster::ImageFormatOf(bytes, start.size());
  if (!start.empty() && format == raster::ImageFormat::UNKNOWN) {
    return L"is in a format this clock does not know" + rule;
  }
  if (const std::optional<raster::PictureSize> size =
          raster::OversizedPicture(bytes, start.size())) {
    return L"is a " + Wide(FormatName(format)) + L" of " + std::to_wstring(size->width) + L" x " +
           std::to_wstring(size->height) + L" pixels, more than the clock takes (at most " +
           std::to_wstring(raster::MAX_PICTURE_SIDE) + L" pixels a side and " +
           std::to_wstring(raster::MAX_PICTURE_BYTES / (1024 * 1024)) + L" MB decoded)";
  }
  return L"holds no picture this clock can decode";
}

bool IsUtf32(const std::wstring& path) {
  const std::string start = ReadFileStart(path, 4);
  if (start.size() < 4) return false;
  return start == std::string("\0\0\xFE\xFF", 4) || start == std::string("\xFF\xFE\0\0", 4) ||
         start == std::string("\0\0\0<", 4) || start == std::string("<\0\0\0", 4);
}

std::wstring RefusalText(const SkinCheck& check) {
  const std::wstring reason = RefusalReason(check);
  return check.detail.empty() ? reason : reason + L" (" + check.detail + L")";
}
