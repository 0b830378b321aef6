#pragma once
// The one UTF-8 encoder of the project: settings decoded from another encoding, and paths handed
// to a system that takes bytes.

#include <string>

namespace xml {

// Appends the code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace xml
