#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

const wchar_t PATH_SEPARATOR = L'/';

namespace {
QByteArray NativePath(const std::wstring& path) {
  return QFile::encodeName(QString::fromStdWString(path));
}
}  // namespace

namespace {

std::wstring ErrorText(int error) {
  switch (error) {
    case EISDIR: return L"it is a folder";
    case ENOENT: return L"No such file";
    case EACCES: return L"Permission denied";
    case ENOTDIR: return L"a step of the path is not a folder";
    default: return QString::fromLocal8Bit(std::strerror(error)).toStdWString();
  }
}

}  // namespace

OpenedFile::OpenedFile(const std::wstring& path) {
  // Without blocking: opening a pipe that no one writes to must not stall the clock.
  const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    whyNot_ = ErrorText(errno);
    return;
  }
  struct stat info {};
  // Opening a folder read-only succeeds, so it is refused here. The error is saved before close,
  // which may overwrite errno.
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(fd);
    whyNot_ = ErrorText(error);
    return;
  }
  handle_ = fd;
}

void OpenedFile::Close() {
  // The handle is cleared as it is taken, so a second Close does nothing.
  if (IsOpen()) ::close(static_cast<int>(std::exchange(handle_, NONE)));
}

std::optional<std::uint64_t> OpenedFile::RegularFileSize() const {
  struct stat info {};
  if (!IsOpen() || ::fstat(static_cast<int>(handle_), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t OpenedFile::Read(void* buffer, std::size_t size) {
  std::size_t got = 0;
  // One read may bring less than asked: for 100 bytes, 60 and then 40 give 100, while 60 and then
  // the end give 60.
  while (IsOpen() && got < size) {
    const ssize_t n =
        ::read(static_cast<int>(handle_), static_cast<char*>(buffer) + got, size - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the end, an error, or nothing to read yet (EAGAIN): what came is what there is
    }
  }
  return got;
}

std::wstring OpenedFile::ResolvedPath() const {
  if (!IsOpen()) return {};
  // The descriptor's own link names what was opened, whatever the name has become since.
  std::error_code error;
  const std::filesystem::path target =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle_), error);
  if (error) return {};
  return QFile::decodeName(QByteArray::fromStdString(target.string())).toStdWString();
}

bool FileExists(const std::wstring& path) { return OpenedFile(path).IsOpen(); }

std::wstring WhyFileDoesNotOpen(const std::wstring& path) { return OpenedFile(path).WhyNotOpen(); }

bool IsFolder(const std::wstring& path) { return QFileInfo(QString::fromStdWString(path)).isDir(); }

std::int64_t FileSize(const std::wstring& path) {
  const QFileInfo info(QString::fromStdWString(path));
  return info.isFile() ? info.size() : -1;
}

std::wstring ResolvedFolder(const std::wstring& folder) {
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::canonical(NativePath(folder).toStdString(), error);
  if (error || !std::filesystem::is_directory(resolved, error)) return {};
  std::string text = resolved.string();
  if (text.empty() || text.back() != '/') text += '/';
  return QFile::decodeName(QByteArray::fromStdString(text)).toStdWString();
}

bool LiesWithin(const std::wstring& resolvedPath, const std::wstring& resolvedFolder) {
  return !resolvedFolder.empty() && resolvedPath.size() > resolvedFolder.size() &&
         resolvedPath.compare(0, resolvedFolder.size(), resolvedFolder) == 0;
}

std::wstring ModulePath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return {};
  return QFile::decodeName(QByteArray::fromStdString(exe.string())).toStdWString();
}

std::vector<FolderEntry> ListFolder(const std::wstring& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(NativePath(folder).toStdString(), error), end;
  // A folder that cannot be opened gives an empty list; an error midway keeps the entries found so
  // far.
  for (; !error && it != end; it.increment(error)) {
    const QString name =
        QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    std::error_code kind;
    // A link to a folder counts as a folder; an entry whose kind cannot be learned does not.
    entries.push_back({name.toStdWString(), it->is_directory(kind)});
  }
  // Directory order is arbitrary here; by name, ignoring case, is what a Windows user sees.
  std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return QString::fromStdWString(a.name).compare(QString::fromStdWString(b.name),
                                                   Qt::CaseInsensitive) < 0;
  });
  return entries;
}

}  // namespace platform
