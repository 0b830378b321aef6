#pragma once
// Text the tool prints comes partly from strangers (folder and file names, settings): control
// characters in it would reach the terminal raw, recolouring or retitling it or splitting a line.

#include <string>

namespace tool {

// The line with each control character (C0, DEL and C1) written as \xNN; the rest as it is.
std::wstring Printable(const std::wstring& line);

}  // namespace tool
