#pragma once
// Text the clock and the skin tool show comes partly from strangers (folder and file names,
// settings): control characters in it would reach a terminal raw, recolouring or retitling it or
// splitting a line, and show as nothing or as boxes in a message box or a notification.

#include <string>

// The line with each control character (C0, DEL and C1) written as \xNN; the rest as it is.
std::wstring Printable(const std::wstring& line);
