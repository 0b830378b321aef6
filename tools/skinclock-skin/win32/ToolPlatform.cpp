#include "../ToolPlatform.h"

#include "skin/Printable.h"

#include "platform/win32/Guards.h"
#include "skin/SkinFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>

namespace tool {

namespace {

// A console gets the wide text as it is; a pipe or a file gets UTF-8.
void Write(DWORD which, std::FILE* stream, const std::wstring& line) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  const std::wstring text = Printable(line) + L"\r\n";
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    WriteConsoleW(handle, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::wstring plain = Printable(line) + L"\n";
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

std::vector<std::wstring> ClockSkinsFolders() { return {SkinsFolder()}; }

bool MakeFolder(const std::wstring& path) {
  if (IsFolder(path)) return true;
  // SHCreateDirectoryExW wants a full path; make one from a relative name first.
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return false;
  SHCreateDirectoryExW(nullptr, full, nullptr);
  return IsFolder(path);
}

void PrintLine(const std::wstring& line) { Write(STD_OUTPUT_HANDLE, stdout, line); }
void PrintErrorLine(const std::wstring& line) { Write(STD_ERROR_HANDLE, stderr, line); }

}  // namespace tool
