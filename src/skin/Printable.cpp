#include "skin/Printable.h"

std::wstring Printable(const std::wstring& line) {
  static const wchar_t hex[] = L"0123456789abcdef";
  std::wstring out;
  out.reserve(line.size());
  for (const wchar_t c : line) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += L"\\x";
      out += hex[(c >> 4) & 15];
      out += hex[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}
