#include "xml/SettingsText.h"

#include "platform/Files.h"
#include "xml/FileSizeCap.h"
#include "xml/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace xml {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// UTF-16 text, from `start`, as UTF-8; a lone surrogate as U+FFFD, which the engines refuse alike.
std::string FromUtf16(const std::vector<char>& bytes, std::size_t start, bool bigEndian) {
  std::string text;
  text.reserve(bytes.size() / 2);
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  for (std::size_t at = start; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    AppendUtf8(text, c >= 0xD800 && c < 0xE000 ? char32_t{0xFFFD} : c);
  }
  return text;
}

// A value of the declaration as a message shows it: at most 40 characters of it.
std::string Shown(const std::string& value) {
  return value.size() <= 40 ? value : value.substr(0, 40) + "...";
}

// What stops a name: markup, white space, quotes, and the ends of references.
bool EndsName(char c) { return IsSpace(c) || std::strchr("<>/=?!'\"&;", c) != nullptr; }

// The settings' text as the scan reads it: UTF-8, or the file's own single bytes.
class Scan {
 public:
  Scan(std::string text, bool utf8, SettingsText& result)
      : text_(std::move(text)), utf8_(utf8), result_(result) {}

  const std::string& Text() const { return text_; }
  // Whether a character is a byte (the text's own single-byte encoding) rather than UTF-8.
  void CountBytes(bool bytes) { utf8_ = !bytes; }

  bool Fail(std::size_t at, std::string reason) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    result_.fault = XmlLoadFault::NOT_WELL_FORMED;
    result_.error.line = static_cast<std::int32_t>(line);
    result_.error.column = static_cast<std::int32_t>(Characters(lineStart, at) + 1);
    result_.error.reason = std::wstring(reason.begin(), reason.end());
    return false;
  }

  // The declaration at the start, read by the grammar of XML 1.0 and no further: its encoding in
  // lower case, "" when it names none or there is no declaration; none when it is refused.
  std::optional<std::string> Declaration() {
    if (text_.compare(0, 5, "<?xml") != 0 || text_.size() < 6 ||
        !(IsSpace(text_[5]) || text_[5] == '?')) {
      return std::string();
    }
    std::size_t at = 5;
    std::string names[3];  // version, encoding, standalone, in that order
    std::string values[3];
    int read = 0;
    for (;;) {
      const std::size_t spaceStart = at;
      while (at < text_.size() && IsSpace(text_[at])) ++at;
      if (text_.compare(at, 2, "?>") == 0) break;
      if (at == spaceStart || read == 3) return Refuse(at, kUnreadableDeclaration);
      const std::size_t nameStart = at;
      while (at < text_.size() && !EndsName(text_[at])) ++at;
      names[read] = text_.substr(nameStart, at - nameStart);
      while (at < text_.size() && IsSpace(text_[at])) ++at;
      if (at >= text_.size() || text_[at] != '=') return Refuse(at, kUnreadableDeclaration);
      ++at;
      while (at < text_.size() && IsSpace(text_[at])) ++at;
      if (at >= text_.size() || (text_[at] != '"' && text_[at] != '\'')) {
        return Refuse(at, kUnreadableDeclaration);
      }
      const std::size_t close = text_.find(text_[at], at + 1);
      if (close == std::string::npos) return Refuse(at, kUnreadableDeclaration);
      values[read++] = text_.substr(at + 1, close - at - 1);
      at = close + 1;
    }
    declarationEnd_ = at + 2;
    if (read == 0 || names[0] != "version") {
      return Refuse(5, "an XML declaration without its version first");
    }
    if (values[0] != "1.0") {
      return Refuse(5, "XML version " + Shown(values[0]) + ", and the clock reads version 1.0");
    }
    std::string encoding;
    int next = 1;
    if (next < read && names[next] == "encoding") {
      encoding = values[next++];
      const bool named =
          !encoding.empty() && std::isalpha(static_cast<unsigned char>(encoding[0])) &&
          std::all_of(encoding.begin(), encoding.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
          });
      if (!named) {
        return Refuse(5, "encoding=\"" + Shown(encoding) + "\", which is no encoding name");
      }
    }
    if (next < read && names[next] == "standalone") {
      if (values[next] != "yes" && values[next] != "no") {
        return Refuse(5, "standalone=\"" + Shown(values[next]) + "\": it is yes or no");
      }
      ++next;
    }
    if (next != read) return Refuse(5, kUnreadableDeclaration);
    return Lowered(encoding);
  }

  // The markup after the declaration, against the bounds; false at the first beyond one, or at a
  // document type declaration. Stops, passing, where the text stops being XML: the engines refuse
  // it from there.
  bool Markup() {
    std::size_t depth = 0;
    std::size_t attributes = 0;
    std::size_t namespaces = 0;
    std::size_t at = declarationEnd_;
    while ((at = text_.find_first_of("<&", at)) != std::string::npos) {
      if (text_[at] == '&') {
        if (!Reference(at)) return false;
        continue;
      }
      if (Starts(at, "<!--")) {
        at = Past(at + 4, "-->");
      } else if (Starts(at, "<![CDATA[")) {
        at = Past(at + 9, "]]>");
      } else if (Starts(at, "<!DOCTYPE")) {
        result_.fault = XmlLoadFault::DOCUMENT_TYPE;
        return false;
      } else if (Starts(at, "<!")) {
        at = Past(at + 2, ">");
      } else if (Starts(at, "<?")) {
        const std::size_t name = at + 2;
        at = NameEnd(name);
        if (!NameWithin(name, at)) return false;
        if (Lowered(text_.substr(name, at - name)) == "xml") {
          return Fail(name - 2, "a processing instruction named " + text_.substr(name, at - name) +
                                    ", a name XML keeps for the declaration that begins a file");
        }
        at = Past(at, "?>");
      } else if (Starts(at, "</")) {
        const std::size_t name = at + 2;
        at = NameEnd(name);
        if (!NameWithin(name, at)) return false;
        if (depth > 0) --depth;
        at = Past(at, ">");
      } else {
        const std::size_t tag = at;
        at = NameEnd(at + 1);
        if (!NameWithin(tag + 1, at)) return false;
        for (;;) {
          while (at < text_.size() && IsSpace(text_[at])) ++at;
          if (at >= text_.size()) return true;
          const bool empty = Starts(at, "/>");
          if (empty || text_[at] == '>') {
            if (depth + 1 > MAX_SETTINGS_DEPTH) {
              return Fail(tag, "elements nested more than " + std::to_string(MAX_SETTINGS_DEPTH) +
                                   " deep, more than the clock reads");
            }
            if (!empty) ++depth;
            at += empty ? 2 : 1;
            break;
          }
          const std::size_t name = at;
          at = NameEnd(at);
          if (at == name) return true;
          if (!NameWithin(name, at)) return false;
          if (++attributes > MAX_SETTINGS_ATTRIBUTES) {
            return Fail(name, "more than " + std::to_string(MAX_SETTINGS_ATTRIBUTES) +
                                  " attributes, more than the clock reads");
          }
          const std::string attribute = text_.substr(name, at - name);
          if ((attribute == "xmlns" || attribute.compare(0, 6, "xmlns:") == 0) &&
              ++namespaces > MAX_SETTINGS_NAMESPACES) {
            return Fail(name, "more than " + std::to_string(MAX_SETTINGS_NAMESPACES) +
                                  " namespace declarations, more than the clock reads");
          }
          while (at < text_.size() && IsSpace(text_[at])) ++at;
          if (at >= text_.size() || text_[at] != '=') return true;
          ++at;
          while (at < text_.size() && IsSpace(text_[at])) ++at;
          if (at >= text_.size() || (text_[at] != '"' && text_[at] != '\'')) return true;
          const std::size_t close = text_.find(text_[at], at + 1);
          if (close == std::string::npos) return true;
          for (std::size_t ref = text_.find('&', at); ref < close; ref = text_.find('&', ref)) {
            if (!Reference(ref)) return false;
          }
          at = close + 1;
        }
      }
      if (at == std::string::npos) return true;
    }
    return true;
  }

 private:
  static constexpr const char* kUnreadableDeclaration =
      "an XML declaration the clock does not read (it writes <?xml version=\"1.0\" "
      "encoding=\"UTF-8\"?>)";

  std::nullopt_t Refuse(std::size_t at, const std::string& reason) {
    Fail(at, reason);
    return std::nullopt;
  }

  bool Starts(std::size_t at, const char* mark) const {
    return text_.compare(at, std::strlen(mark), mark) == 0;
  }
  // Just past the next `mark` from `at`; npos when there is none.
  std::size_t Past(std::size_t at, const char* mark) const {
    const std::size_t found = text_.find(mark, at);
    return found == std::string::npos ? found : found + std::strlen(mark);
  }
  std::size_t NameEnd(std::size_t at) const {
    while (at < text_.size() && !EndsName(text_[at])) ++at;
    return at;
  }
  std::size_t Characters(std::size_t from, std::size_t to) const {
    if (!utf8_) return to - from;
    std::size_t count = 0;
    for (std::size_t i = from; i < to && i < text_.size(); ++i)
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++count;
    return count;
  }
  bool NameWithin(std::size_t from, std::size_t to) {
    if (to - from <= MAX_SETTINGS_NAME || Characters(from, to) <= MAX_SETTINGS_NAME) return true;
    return Fail(from, "a name of more than " + std::to_string(MAX_SETTINGS_NAME) +
                          " characters, more than the clock reads");
  }
  // A reference at `at` ("&name;" or a character reference); moves `at` past its name.
  bool Reference(std::size_t& at) {
    const std::size_t name = at + 1;
    at = name < text_.size() && text_[name] == '#' ? name + 1 : NameEnd(name);
    return NameWithin(name, at);
  }

  std::string text_;
  bool utf8_;
  SettingsText& result_;
  std::size_t declarationEnd_ = 0;
};

bool Has(const std::vector<char>& bytes, const char* mark, std::size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), mark, length) == 0;
}

}  // namespace

bool ReadSettingsFile(const std::wstring& path, std::vector<char>& bytes) {
  bytes.clear();
  platform::OpenedFile file(path);
  const std::optional<std::uint64_t> size = file.RegularFileSize();
  if (!size || *size > SETTINGS_FILE_SIZE_CAP) return false;
  // One byte past the cap, so that a file that grew since its size was read is still refused.
  bytes.resize(static_cast<std::size_t>(SETTINGS_FILE_SIZE_CAP) + 1);
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes.size() <= SETTINGS_FILE_SIZE_CAP;
}

SettingsText CheckSettingsText(const std::vector<char>& bytes) {
  SettingsText result;
  // The Windows engine reads no UTF-32, so neither does the clock.
  if (Has(bytes, "\0\0\xFE\xFF", 4) || Has(bytes, "\xFF\xFE\0\0", 4) || Has(bytes, "\0\0\0<", 4) ||
      Has(bytes, "<\0\0\0", 4)) {
    Scan(std::string(), false, result)
        .Fail(0, "the file is in UTF-32, which the Windows engine does not read: save it as UTF-8");
    return result;
  }
  const bool utf8Mark = Has(bytes, "\xEF\xBB\xBF", 3);
  const bool littleMark = Has(bytes, "\xFF\xFE", 2);
  const bool bigMark = Has(bytes, "\xFE\xFF", 2);
  const bool little = littleMark || (bytes.size() >= 4 && bytes[0] != 0 && bytes[1] == 0 &&
                                     bytes[3] == 0 && !utf8Mark && !bigMark);
  const bool big = bigMark || (!little && bytes.size() >= 4 && bytes[0] == 0 && bytes[2] == 0 &&
                               bytes[1] != 0 && !utf8Mark);
  const std::size_t start = utf8Mark ? 3 : (littleMark || bigMark) ? 2 : 0;
  std::string text =
      little || big ? FromUtf16(bytes, start, big)
                    : std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  Scan scan(std::move(text), true, result);
  const std::optional<std::string> declared = scan.Declaration();
  if (!declared) return result;
  const std::string& name = *declared;
  const std::string said = "the declaration says " + Shown(name);
  if (little || big) {
    if (name.empty() && !littleMark && !bigMark) {
      scan.Fail(0, "UTF-16 with neither a byte order mark nor a declaration that says so");
      return result;
    }
    if (!name.empty() && name != "utf-16") {
      scan.Fail(0, "the file is in UTF-16, and " + said);
      return result;
    }
    result.encoding = little ? SettingsEncoding::UTF16_LE : SettingsEncoding::UTF16_BE;
  } else if (name.empty() || name == "utf-8") {
    result.encoding = SettingsEncoding::UTF8;
  } else if (utf8Mark) {
    scan.Fail(0, "a UTF-8 byte order mark, and " + said);
    return result;
  } else if (name == "utf-16") {
    scan.Fail(0, said + ", and the file is not in UTF-16");
    return result;
  } else if (name == "iso-8859-1" || name == "windows-1252") {
    result.encoding =
        name == "iso-8859-1" ? SettingsEncoding::ISO_8859_1 : SettingsEncoding::WINDOWS_1252;
  } else if (name == "us-ascii") {
    result.encoding = SettingsEncoding::US_ASCII;
    const auto high = std::find_if(scan.Text().begin(), scan.Text().end(),
                                   [](char c) { return (static_cast<unsigned char>(c) & 0x80); });
    if (high != scan.Text().end()) {
      scan.Fail(static_cast<std::size_t>(high - scan.Text().begin()),
                "a byte above 127 in a file declared US-ASCII");
      return result;
    }
  } else {
    scan.Fail(0, "the declared encoding " + Shown(name) +
                     " is not one the clock reads (UTF-8, UTF-16, ISO-8859-1, windows-1252 or "
                     "US-ASCII)");
    return result;
  }
  scan.CountBytes(result.encoding == SettingsEncoding::ISO_8859_1 ||
                  result.encoding == SettingsEncoding::WINDOWS_1252);
  scan.Markup();
  return result;
}

}  // namespace xml
