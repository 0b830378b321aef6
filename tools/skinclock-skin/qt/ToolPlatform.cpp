#include "../ToolPlatform.h"

#include "platform/qt/UserFolders.h"
#include "skin/SkinFolder.h"

#include <QDir>
#include <QString>

namespace tool {

std::vector<std::wstring> ClockSkinsFolders() {
  return {SkinsFolder(), platform::UserSkinsFolder()};
}

bool MakeFolder(const std::wstring& path) { return QDir().mkpath(QString::fromStdWString(path)); }

}  // namespace tool
