#include "platform/Files.h"

#include "platform/win32/Guards.h"

#include <windows.h>

namespace platform {

const wchar_t PATH_SEPARATOR = L'\\';

namespace {

FileHandle OpenForReading(const std::wstring& path) {
  return FileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
}

std::wstring SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const LocalBlock buffer(text);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return message.empty() ? L"error " + std::to_wstring(error) : message;
}

}  // namespace

bool FileExists(const std::wstring& path) { return static_cast<bool>(OpenForReading(path)); }

std::wstring WhyFileDoesNotOpen(const std::wstring& path) {
  if (OpenForReading(path)) return L"";
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return L"it is a folder";
  }
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return L"No such file";
    case ERROR_PATH_NOT_FOUND: return L"No such folder on the path";
    case ERROR_ACCESS_DENIED: return L"Permission denied";
    case ERROR_SHARING_VIOLATION: return L"another program holds it open without sharing";
    default: return SystemMessage(error);
  }
}

std::wstring ModulePath() {
  wchar_t buffer[260] = {};
  GetModuleFileNameW(nullptr, buffer, 260);
  return buffer;
}

std::vector<FolderEntry> ListFolder(const std::wstring& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = folder + L"*";
  const SearchHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return entries;
  do {
    entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search.Get(), &found) != 0);
  return entries;
}

}  // namespace platform
