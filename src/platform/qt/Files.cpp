#include "platform/Files.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

const wchar_t PATH_SEPARATOR = L'/';

namespace {
QByteArray NativePath(const std::wstring& path) {
  return QFile::encodeName(QString::fromStdWString(path));
}
}  // namespace

bool FileExists(const std::wstring& path) {
  const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return isFile;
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
    const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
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
