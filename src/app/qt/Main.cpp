// The Linux clock: the same skins and behaviour as on Windows, in Qt's terms.

#include "app/qt/ClockShell.h"
#include "app/qt/ExitSignals.h"
#include "app/qt/QtEnvironment.h"
#include "platform/Session.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// No skin loads: 255, the -1 of the Windows clock.
constexpr int EXIT_NO_SKIN = 255;
constexpr int EXIT_NO_DISPLAY = 1;

const char USAGE[] =
    "usage: skinclock [--help] [--version]\n"
    "\n"
    "Shows an analog clock drawn from a skin, a folder of pictures and a setting.xml in the\n"
    "Theme folder beside the program or in your own, $XDG_DATA_HOME/skinclock/Theme\n"
    "(~/.local/share/skinclock/Theme), and an icon in the notification area whose menu switches\n"
    "skins and ends the clock. Drag the clock with the left mouse button; Escape ends it.\n"
    "When no skin loads it says why, as skinclock-skin check does, and ends with 255; with\n"
    "no display to show on, it says which is missing and ends with 1.\n"
    "Qt's own options, such as -display DISPLAY, are understood. skinclock-skin checks,\n"
    "renders and previews skins.\n";

// --help and --version are answered before Qt starts, so they need no display and open no
// window; any other argument is Qt's, or ignored.
bool AnsweredFromCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(USAGE, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("skinclock " SKINCLOCK_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredFromCommandLine(argc, argv)) return 0;
  PrepareQtForClockWindow();
  const std::string missing = MissingDisplay(argc, argv);
  if (!missing.empty()) {
    std::fprintf(stderr, "skinclock: the clock shows a window, and %s\n", missing.c_str());
    return EXIT_NO_DISPLAY;
  }
  QApplication::setApplicationName(QStringLiteral("skinclock"));
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  platform::ImagingSession imaging;

  ClockShell shell;
  ExitSignals exitSignals([&shell] { shell.RunExitSequence(); });
  // The session ending quits the application; the exit sequence still runs on the way out.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&shell] { shell.RunExitSequence(); });
  if (!shell.Start()) return EXIT_NO_SKIN;
  return QApplication::exec();
}
