#include "platform/Files.h"

#include "platform/win32/Guards.h"

#include <windows.h>

#include <algorithm>

namespace platform {

const wchar_t PATH_SEPARATOR = L'\\';

namespace {

std::wstring SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // FormatMessageW allocated the text with LocalAlloc; this guard frees it on return, after the
  // text has been copied into the string.
  const LocalBlock buffer(text);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return message.empty() ? L"error " + std::to_wstring(error) : message;
}

}  // namespace

OpenedFile::OpenedFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return;
  }
  // Taken before GetFileAttributesW, which may overwrite the thread's last error.
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Opening a folder this way fails with access denied, so folders are told apart before the
  // switch would call it a permission matter.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    whyNot_ = L"it is a folder";
    return;
  }
  switch (error) {
    case ERROR_FILE_NOT_FOUND: whyNot_ = L"No such file"; break;
    case ERROR_PATH_NOT_FOUND: whyNot_ = L"No such folder on the path"; break;
    case ERROR_ACCESS_DENIED: whyNot_ = L"Permission denied"; break;
    case ERROR_SHARING_VIOLATION: whyNot_ = L"another program holds it open without sharing"; break;
    default: whyNot_ = SystemMessage(error); break;
  }
}

void OpenedFile::Close() {
  // The exchange leaves NONE behind, so a second call closes nothing.
  if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, NONE)));
}

std::optional<std::uint64_t> OpenedFile::RegularFileSize() const {
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsOpen() || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  // The high half counts units of 4 GiB: high 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::size_t OpenedFile::Read(void* buffer, std::size_t size) {
  std::size_t got = 0;
  while (IsOpen() && got < size) {
    // ReadFile takes at most a DWORD's worth at a time.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - got, 0x40000000));
    DWORD read = 0;
    // Failure and end of file both end the loop, so callers see either as a count below size.
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), static_cast<char*>(buffer) + got, want, &read,
                  nullptr) ||
        read == 0) {
      break;
    }
    got += read;
  }
  return got;
}

namespace {

// "C:\Theme\dial.png" for the handle's file or folder: links, junctions and ".." resolved.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      // As a user writes it: C:\Theme, \\server\share.
      if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + path.substr(7);
      if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
      return path;
    }
    path.resize(length);  // the length needed, terminator included
  }
  return {};
}

}  // namespace

std::wstring OpenedFile::ResolvedPath() const {
  return IsOpen() ? FinalPath(reinterpret_cast<HANDLE>(handle_)) : std::wstring();
}

bool FileExists(const std::wstring& path) { return OpenedFile(path).IsOpen(); }

std::wstring WhyFileDoesNotOpen(const std::wstring& path) { return OpenedFile(path).WhyNotOpen(); }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::int64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return -1;
  }
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring ResolvedFolder(const std::wstring& folder) {
  // Attributes only, and shared every way: a folder is opened only to be named.
  const FileHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle || !GetFileInformationByHandle(handle.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {};
  }
  std::wstring path = FinalPath(handle.Get());
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path.size() > 1 ? path : std::wstring();
}

// Windows matches names without regard to case.
bool LiesWithin(const std::wstring& resolvedPath, const std::wstring& resolvedFolder) {
  return !resolvedFolder.empty() && resolvedPath.size() > resolvedFolder.size() &&
         CompareStringOrdinal(resolvedPath.data(), static_cast<int>(resolvedFolder.size()),
                              resolvedFolder.data(), static_cast<int>(resolvedFolder.size()),
                              TRUE) == CSTR_EQUAL;
}

std::wstring ModulePath() {
  wchar_t buffer[260] = {};
  GetModuleFileNameW(nullptr, buffer, 260);
  return buffer;
}

std::vector<FolderEntry> ListFolder(const std::wstring& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found{};
  // The folder must end with its separator, since the star is appended directly.
  const std::wstring pattern = folder + L"*";
  const SearchHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return entries;
  do {
    entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search.Get(), &found) != 0);
  return entries;
}

}  // namespace platform
