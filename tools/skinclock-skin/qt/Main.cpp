// skinclock-skin on Linux: Qt's image code with no display at all, except for the preview.

#include "../SkinTool.h"
#include "app/qt/QtEnvironment.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // A core application is enough for the image plugins (JPEG, GIF) to load; no window system is
  // asked for, so check and render run where no display exists. The preview shows a window.
  // A preview command line that is not understood gets its usage, with no display either.
  // Read when called: a Qt application takes its own options out of argv.
  const auto arguments = [&argc, argv] {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) args.push_back(QFile::decodeName(argv[i]).toStdWString());
    return args;
  };
  std::unique_ptr<QCoreApplication> app;
  const std::vector<std::wstring> asked = arguments();
  if (!asked.empty() && asked[0] == L"preview" &&
      tool::PreviewProblem({asked.begin() + 1, asked.end()}).empty()) {
    PrepareQtForClockWindow();
    const std::string missing = MissingDisplay(argc, argv);
    if (!missing.empty()) {
      std::fprintf(stderr, "skinclock-skin: preview shows a window, and %s\n", missing.c_str());
      return tool::EXIT_REFUSED;
    }
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  platform::ImagingSession imaging;
  // Decoded again now that the application has taken up the user's locale.
  return tool::RunSkinTool(arguments());
}
