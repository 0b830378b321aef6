#include "../ToolPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tool {

namespace {

QByteArray NativePath(const std::wstring& path) {
  return QFile::encodeName(QString::fromStdWString(path));
}

void Write(std::FILE* stream, const std::wstring& line) {
  const QByteArray bytes = QString::fromStdWString(line).toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

std::wstring WhyFileDoesNotOpen(const std::wstring& path) {
  // The same open the clock's file test makes, so the reason given is the reason it failed.
  const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    switch (error) {
      case ENOENT:
        return L"No such file";
      case EACCES:
        return L"Permission denied";
      case ENOTDIR:
        return L"a step of the path is not a folder";
      default:
        return QString::fromLocal8Bit(std::strerror(error)).toStdWString();
    }
  }
  struct stat info {};
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  return folder ? L"it is a folder" : L"";
}

bool IsFolder(const std::wstring& path) {
  return QFileInfo(QString::fromStdWString(path)).isDir();
}

std::int64_t FileSize(const std::wstring& path) {
  const QFileInfo info(QString::fromStdWString(path));
  return info.isFile() ? info.size() : -1;
}

bool MakeFolder(const std::wstring& path) {
  return QDir().mkpath(QString::fromStdWString(path));
}

void PrintLine(const std::wstring& line) { Write(stdout, line); }
void PrintErrorLine(const std::wstring& line) { Write(stderr, line); }

}  // namespace tool
