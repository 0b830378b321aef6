#include "SkinVerdict.h"

#include "ToolPlatform.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/ImageCheck.h"
#include "xml/DecimalText.h"
#include "xml/FileSizeCap.h"
#include "xml/XmlDocument.h"

#include <cstring>
#include <memory>

namespace tool {

namespace {

const wchar_t* const NEEDLE_WORDS[SKIN_PART_COUNT] = {L"dial", L"hour needle", L"minute needle",
                                                      L"second needle"};

// "/skin/dial/filename" -> "dial/filename": the element path an author sees in the file.
std::wstring Label(const std::wstring& expression) {
  const std::wstring root = L"/skin/";
  return expression.compare(0, root.size(), root) == 0 ? expression.substr(root.size())
                                                       : expression;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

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

// What a centre element's text will read as, when that is not what it seems to say.
void NoteCenterText(XmlDocument& document, const wchar_t* expression,
                    std::vector<std::wstring>& warnings) {
  const std::wstring label = Label(expression);
  const XmlNode node = document.SelectNode(expression);
  if (node.IsEmpty()) {
    warnings.push_back(label + L" is missing: it counts as 0");
    return;
  }
  const std::wstring text = node.GetText();
  const std::wstring value = Trimmed(text);
  const std::wstring reads = std::to_wstring(xml::ParseDecimal(text));
  if (value.empty()) {
    warnings.push_back(label + L" is empty: it counts as 0");
  } else if (!IsPlainInteger(value)) {
    warnings.push_back(label + L" " + Quoted(text) + L" is not a whole number: it counts as " +
                       reads);
  }
}

// Why a picture loaded as none, as far as its first bytes tell.
std::wstring WhyNoPicture(const std::wstring& path) {
  const std::string start = ReadFileStart(path, platform::FOREIGN_FORMAT_BYTES);
  if (start.empty() && FileSize(path) == 0) return L"is empty";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(start.data());
  const std::wstring rule = L"; a skin's pictures must be PNG, JPEG, GIF or BMP";
  if (const char* format = platform::ForeignFormatOf(bytes, start.size())) {
    return L"is " + std::wstring(format, format + std::strlen(format)) + rule;
  }
  if (!start.empty() && platform::ImageFormatOf(bytes, start.size()) ==
                            platform::ImageFormat::UNKNOWN) {
    return L"is in a format this clock does not know" + rule;
  }
  return L"holds no picture this clock can decode";
}

void NoteImages(SkinVerdict& verdict) {
  const SkinRecord& skin = verdict.reading.skin;
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    const platform::ImagePtr& image = skin.Image(part);
    const std::int64_t width = image ? platform::ImageWidth(*image) : 0;
    const std::int64_t height = image ? platform::ImageHeight(*image) : 0;
    const std::wstring file = Label(SKIN_PARTS[part].fileNameExpression) + L" " +
                              Quoted(verdict.reading.check.fileNames[part]);
    if (width == 0 || height == 0) {
      verdict.warnings.push_back(
          file + L" " + WhyNoPicture(verdict.reading.check.imagePaths[part]) +
          (part == 0 ? L": the window would be 0 x 0 and no face is drawn"
                     : L": the " + std::wstring(NEEDLE_WORDS[part]) + L" is absent from the face"));
      continue;
    }
    const std::int64_t x = skin.CenterX(part);
    const std::int64_t y = skin.CenterY(part);
    // Centres are points between pixels, so the far edges still count as inside.
    if (x < 0 || y < 0 || x > width || y > height) {
      verdict.warnings.push_back(
          std::wstring(SKIN_PARTS[part].element) + L" centre (" + std::to_wstring(x) + L", " +
          std::to_wstring(y) + L") lies outside its " + std::to_wstring(width) + L" x " +
          std::to_wstring(height) + L" image");
    }
  }
}

// Which step of the path to a missing file name is absent, so the author knows what to fix.
std::wstring MissingElementHint(XmlDocument* document, std::size_t part) {
  if (document == nullptr) return L"the settings no longer load";
  if (document->SelectNode(L"/skin").IsEmpty()) {
    return L"the document element must be <skin>, in no namespace";
  }
  const std::wstring element = SKIN_PARTS[part].element;
  if (document->SelectNode(L"/skin/" + element).IsEmpty()) {
    return L"<skin> has no <" + element + L"> element; names match case included";
  }
  return L"<" + element + L"> has no <filename> element; values are element text, not attributes";
}

std::wstring OpenFailure(const SkinCheck& check) {
  if (check.fileName.empty()) return L"an empty name names the skin folder itself";
  std::wstring why = platform::WhyFileDoesNotOpen(check.path);
  if (why.empty()) why = L"it did not open when the check ran";
  if (platform::PATH_SEPARATOR != L'\\' && check.fileName.find(L'\\') != std::wstring::npos) {
    why += L"; a backslash does not separate folders here, use /";
  }
  return why;
}

std::wstring SettingsFailure(const SkinCheck& check) {
  if (check.settingsFault == XmlLoadFault::DOCUMENT_TYPE) {
    return L"it has a document type declaration, which the clock does not accept";
  }
  const std::int64_t size = FileSize(check.settingsPath);
  if (size == 0) return L"the file is empty";
  if (size > 0 && static_cast<std::uint64_t>(size) > xml::SETTINGS_FILE_SIZE_CAP) {
    return L"larger than " + std::to_wstring(xml::SETTINGS_FILE_SIZE_CAP / 1024) + L" KB";
  }
  return L"it is not well-formed XML";
}

// The settings as the author wrote them, in a document of the tool's own: ReadSkin's ReadInt has
// written "0" into the empty centres of the one it read. Null when they do not load (again).
std::unique_ptr<XmlDocument> SettingsAsWritten(const SkinCheck& check) {
  auto document = std::make_unique<XmlDocument>();
  try {
    if (document->Load(check.settingsPath)) return document;
  } catch (...) {
    // The engine refused its set-up this time: no closer look.
  }
  return nullptr;
}

std::wstring WithSeparator(const std::wstring& path) {
  if (!path.empty() && (path.back() == platform::PATH_SEPARATOR || path.back() == L'/')) {
    return path;
  }
  return path + platform::PATH_SEPARATOR;
}

}  // namespace

SkinVerdict JudgeSkin(const std::wstring& folderPath) {
  SkinVerdict verdict;
  verdict.reading = ReadSkin(WithSeparator(folderPath));
  const SkinCheck& check = verdict.reading.check;
  switch (check.refusal) {
    case SkinRefusal::NONE:
      if (const std::unique_ptr<XmlDocument> settings = SettingsAsWritten(check)) {
        for (const SkinPart& part : SKIN_PARTS) {
          NoteCenterText(*settings, part.centerXExpression, verdict.warnings);
          NoteCenterText(*settings, part.centerYExpression, verdict.warnings);
        }
      }
      NoteImages(verdict);
      break;
    case SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN:
      if (IsFolder(folderPath)) {
        verdict.detail = platform::WhyFileDoesNotOpen(check.settingsPath);
      } else {
        verdict.detail =
            FileSize(folderPath) >= 0 ? L"it is a file, not a folder" : L"no such folder";
      }
      break;
    case SkinRefusal::SETTINGS_NOT_XML:
      verdict.detail = SettingsFailure(check);
      break;
    case SkinRefusal::READ_FAILED:
      verdict.detail = L"the XML reader or the memory failed while reading it";
      break;
    default: {
      const std::size_t part = (static_cast<std::size_t>(check.refusal) - 3) / 2;
      const bool elementMissing = static_cast<int>(check.refusal) % 2 == 1;
      verdict.detail = elementMissing ? MissingElementHint(SettingsAsWritten(check).get(), part)
                                      : OpenFailure(check);
      break;
    }
  }
  return verdict;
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
    case SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN:
      return L"refused: setting.xml does not open (" + verdict.detail + L")";
    case SkinRefusal::SETTINGS_NOT_XML:
      return L"refused: setting.xml does not load as an XML document (" + verdict.detail + L")";
    case SkinRefusal::READ_FAILED:
      return L"refused: the skin could not be read (" + verdict.detail + L")";
    default:
      break;
  }
  const std::wstring label = Label(check.expression);
  if (static_cast<int>(check.refusal) % 2 == 1) {
    return L"refused: " + label + L": no such element (" + verdict.detail + L")";
  }
  return L"refused: " + label + L" " + Quoted(check.fileName) + L": file does not open (" +
         verdict.detail + L")";
}

}  // namespace tool
