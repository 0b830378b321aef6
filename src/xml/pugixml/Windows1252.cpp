// The one code page beside Unicode that the Windows engine reads and pugixml does not.

#include "xml/Utf8.h"
#include "xml/pugixml/PugiReader.h"

#include <string>

namespace xml::pugi_reader {

// Windows-1252, the likeliest non-Unicode encoding of a skin written on Windows
// (XmlDocumentTest.Windows1252IsDecoded).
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

}  // namespace xml::pugi_reader
