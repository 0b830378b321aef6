// skinclock-skin on Linux: Qt's image code with no display at all, except for the preview.

#include "../SkinTool.h"
#include "app/qt/QtEnvironment.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Qt ends the program when it cannot reach the X display it is to show a window on; the preview
// says so in words instead.
bool DisplayReachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0' && std::strcmp(platform, "xcb") != 0) return true;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached;
}

}  // namespace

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
    if (!DisplayReachable()) {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(
          stderr, "skinclock-skin: preview shows a window, and the display %s%s\n",
          display != nullptr && *display != '\0' ? display : "",
          display != nullptr && *display != '\0' ? " cannot be reached" : "is not set (DISPLAY)");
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
