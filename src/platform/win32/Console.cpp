#include "platform/Console.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {

// A console gets the wide text as it is; a pipe or a file gets UTF-8.
void Write(DWORD which, std::FILE* stream, const std::wstring& line) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring text = line + L"\r\n";
    DWORD written = 0;
    WriteConsoleW(handle, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::wstring plain = line + L"\n";
  const int size = WideCharToMultiByte(CP_UTF8, 0, plain.c_str(), static_cast<int>(plain.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, plain.c_str(), static_cast<int>(plain.size()), bytes.data(),
                        size, nullptr, nullptr);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteStandardOutput(const std::wstring& line) { Write(STD_OUTPUT_HANDLE, stdout, line); }
void WriteStandardError(const std::wstring& line) { Write(STD_ERROR_HANDLE, stderr, line); }

}  // namespace platform
