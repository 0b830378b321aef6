// skinclock-skin on Linux: Qt's image code with no display at all, except for the preview.

#include "../SkinTool.h"
#include "app/qt/QtEnvironment.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  // A core application is enough for the image plugins (JPEG, GIF) to load; no window system is
  // asked for, so check and render run where no display exists. The preview shows a window.
  std::unique_ptr<QCoreApplication> app;
  if (argc > 1 && std::strcmp(argv[1], "preview") == 0) {
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
      std::fputs("skinclock-skin: preview shows a window, and no display is set (DISPLAY)\n",
                 stderr);
      return tool::EXIT_REFUSED;
    }
    PrepareQtForClockWindow();
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  platform::ImagingSession imaging;
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(QFile::decodeName(argv[i]).toStdWString());
  return tool::RunSkinTool(args);
}
