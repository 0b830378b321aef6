#include "platform/qt/UserFolders.h"

#include <QDir>
#include <QString>

namespace platform {

std::wstring UserSkinsFolder() {
  // The XDG rules take an absolute XDG_DATA_HOME only; Qt's own lookup would take a relative one,
  // which would make the folder depend on where the clock was started.
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty() || QDir::isRelativePath(data)) {
    data = QDir::homePath() + QStringLiteral("/.local/share");
  }
  return (QDir::cleanPath(data) + QStringLiteral("/skinclock/Theme/")).toStdWString();
}

}  // namespace platform
