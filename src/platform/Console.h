#pragma once
// Lines of text for whoever started the program: its standard output and standard error, as the
// terminal, the pipe or the file there takes them. A Windows program with no console and nothing
// redirected has neither, and the line goes nowhere.

#include <string>

namespace platform {

// The line as it is (a caller escapes what strangers wrote), then the line end.
void WriteStandardOutput(const std::wstring& line);
void WriteStandardError(const std::wstring& line);

}  // namespace platform
