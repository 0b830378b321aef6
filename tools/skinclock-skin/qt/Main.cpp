// skinclock-skin on Linux: Qt's image code with no display at all.

#include "../SkinTool.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QFile>

#include <string>
#include <vector>

int main(int argc, char** argv) {
  // A core application is enough for the image plugins (JPEG, GIF) to load; no window system is
  // asked for, so the tool runs where no display exists.
  QCoreApplication app(argc, argv);
  platform::ImagingSession imaging;
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(QFile::decodeName(argv[i]).toStdWString());
  return tool::RunSkinTool(args);
}
