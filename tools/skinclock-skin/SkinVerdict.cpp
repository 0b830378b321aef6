#include "SkinVerdict.h"

#include "ToolPlatform.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "skin/FileHints.h"
#include "skin/RefusalDetail.h"
#include "skin/SettingsHints.h"
#include "xml/DecimalText.h"
#include "xml/XmlDocument.h"

#include <algorithm>

namespace tool {

namespace {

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

// What the settings of a skin that passed the checks say, while the reader still holds them as
// written.
void LookAtSettings(XmlDocument* settings, const SkinCheck& check, SkinVerdict& verdict) {
  if (check.Passed() && settings != nullptr) NoteSettings(*settings, verdict.warnings);
}

}  // namespace

SkinVerdict JudgeSkin(const std::wstring& folderPath) {
  SkinVerdict verdict;
  verdict.reading =
      ReadSkin(WithSeparator(folderPath), [&](XmlDocument* settings, const SkinCheck& check) {
        LookAtSettings(settings, check, verdict);
      });
  const SkinCheck& check = verdict.reading.check;
  if (check.Passed()) {
    NoteImages(verdict);
    NotePlatforms(check, verdict.warnings);
  } else {
    // Refused after the look (a picture that did not decode): what it noted was for a skin that
    // loads.
    verdict.warnings.clear();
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
    default: return L"refused: " + RefusalText(check);
  }
}

}  // namespace tool
