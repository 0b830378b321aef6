#include "../ToolPlatform.h"

#include "skin/Printable.h"

#include "platform/qt/UserFolders.h"
#include "skin/SkinFolder.h"

#include <QDir>
#include <QFile>
#include <QString>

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

bool MakeFolder(const std::wstring& path) { return QDir().mkpath(QString::fromStdWString(path)); }

void PrintLine(const std::wstring& line) { Write(stdout, line); }
void PrintErrorLine(const std::wstring& line) { Write(stderr, line); }

}  // namespace tool
