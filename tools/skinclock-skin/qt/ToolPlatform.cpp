#include "../ToolPlatform.h"

#include "../Printable.h"

#include "platform/qt/UserFolders.h"
#include "skin/SkinFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tool {

namespace {

void Write(std::FILE* stream, const std::wstring& line) {
  const QByteArray bytes = QString::fromStdWString(Printable(line)).toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

std::vector<std::wstring> ClockSkinsFolders() {
  return {SkinsFolder(), platform::UserSkinsFolder()};
}

bool IsFolder(const std::wstring& path) { return QFileInfo(QString::fromStdWString(path)).isDir(); }

std::int64_t FileSize(const std::wstring& path) {
  const QFileInfo info(QString::fromStdWString(path));
  return info.isFile() ? info.size() : -1;
}

std::string ReadFileStart(const std::wstring& path, std::size_t limit) {
  // Opened without blocking, and read only when what was opened is a regular file: a pipe, or a
  // kernel file such as /proc/kmsg, must not hold the tool until someone writes to it. The test
  // is of the file opened, so nothing swapped in after it is read instead.
  const int fd = ::open(QFile::encodeName(QString::fromStdWString(path)).constData(),
                        O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::string bytes;
  struct stat info {};
  // A kernel file gives its size as 0, and a read of /proc/kmsg takes the messages from the log.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
      const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the end, an error, or nothing to read yet (EAGAIN): what came is what there is
      }
    }
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

bool MakeFolder(const std::wstring& path) { return QDir().mkpath(QString::fromStdWString(path)); }

void PrintLine(const std::wstring& line) { Write(stdout, line); }
void PrintErrorLine(const std::wstring& line) { Write(stderr, line); }

}  // namespace tool
