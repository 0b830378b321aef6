// Reading a settings file and its encoding as the Windows engine would.

#include "xml/FileSizeCap.h"
#include "xml/pugixml/PugiReader.h"
#include "xml/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace xml::pugi_reader {

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Opened without blocking so that a pipe never stalls the clock; only a regular file is read
// (XmlDocumentTest.FolderDoesNotLoad), and none above the cap (SizeCapTest).
bool ReadSettingsFile(const std::wstring& path, std::vector<char>& bytes) {
  const int fd = ::open(pugi::as_utf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uint64_t>(info.st_size) <= SETTINGS_FILE_SIZE_CAP;
  // Read one byte past the cap so that a file that grew since fstat is still refused.
  bytes.resize(ok ? static_cast<std::size_t>(SETTINGS_FILE_SIZE_CAP) + 1 : 0);
  std::size_t used = 0;
  while (ok && used < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) ok = false;
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(used);
  return ok && used <= SETTINGS_FILE_SIZE_CAP;
}

std::string DeclaredEncoding(const std::vector<char>& bytes) {
  const std::string head(bytes.data(), std::min<std::size_t>(bytes.size(), 256));
  if (head.rfind("<?xml", 0) != 0) return {};
  const std::size_t end = head.find("?>");
  std::size_t at = head.find("encoding");
  if (end == std::string::npos || at == std::string::npos || at > end) return {};
  at += 8;
  while (at < end && (IsXmlSpace(head[at]) || head[at] == '=')) ++at;
  if (at >= end || (head[at] != '"' && head[at] != '\'')) return {};
  const std::size_t close = head.find(head[at], at + 1);
  if (close == std::string::npos || close > end) return {};
  return Lowered(head.substr(at + 1, close - at - 1));
}

// Windows-1252, the likeliest non-Unicode encoding of a skin written on Windows, which the
// Windows engine reads and pugixml doesn't (XmlDocumentTest.Windows1252IsDecoded).
void Windows1252ToUtf8(std::vector<char>& bytes) {
  static const char16_t HIGH[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string utf8;
  utf8.reserve(bytes.size() * 2);
  for (char byte : bytes) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      utf8 += byte;
    } else if (c < 0xA0) {
      AppendUtf8(utf8, HIGH[c - 0x80]);
    } else {
      AppendUtf8(utf8, c);
    }
  }
  bytes.assign(utf8.begin(), utf8.end());
}

// The names the Windows engine reads (LoadTest's latin1.xml and utf16-bom.xml,
// XmlDocumentTest.EncodingsReadAsUnicode) and those it refuses (NotWellFormedTest's Encodings
// rows). Where the engines still differ, corpus-verdicts.txt says so (UTF-32, UTF-16 without a
// declaration).
bool IsReadableEncoding(const std::string& declared, const std::vector<char>& bytes,
                        pugi::xml_encoding found) {
  if (declared.empty() || declared == "utf-8" || declared == "iso-8859-1" ||
      declared == "windows-1252" || declared == "utf-32") {
    return true;
  }
  if (declared == "utf-16") return found != pugi::encoding_utf8;
  if (declared == "us-ascii") {
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
  }
  // Any other name would be misread as UTF-8.
  return false;
}

}  // namespace xml::pugi_reader
