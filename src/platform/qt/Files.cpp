#include "platform/Files.h"

#include <QFile>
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

// The open FileExists makes: 0 when it passes, else the errno that stopped it (EISDIR for a
// folder).
int OpenForReading(const std::wstring& path) {
  const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat info {};
  const int result = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  ::close(fd);
  return result;
}

}  // namespace

bool FileExists(const std::wstring& path) { return OpenForReading(path) == 0; }

std::wstring WhyFileDoesNotOpen(const std::wstring& path) {
  const int error = OpenForReading(path);
  switch (error) {
    case 0: return L"";
    case EISDIR: return L"it is a folder";
    case ENOENT: return L"No such file";
    case EACCES: return L"Permission denied";
    case ENOTDIR: return L"a step of the path is not a folder";
    default: return QString::fromLocal8Bit(std::strerror(error)).toStdWString();
  }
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
  for (; !error && it != end; it.increment(error)) {
    const QString name =
        QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    std::error_code kind;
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
