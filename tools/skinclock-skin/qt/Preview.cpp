// The preview on Linux: the clock's own window and tick, and a watch on the skin's files.

#include "../Preview.h"

#include "app/qt/ClockFaceWindow.h"
#include "app/qt/SecondTicker.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QTimer>

namespace tool {

int RunPreview(PreviewSession& session) {
  // First, so that its images go after the window and the tick.
  Clock clock;
  ClockFaceWindow window([] { QCoreApplication::exit(0); });
  window.setTitle(QStringLiteral("skinclock-skin preview: ") +
                  QString::fromStdWString(session.Folder()));
  clock.window = &window;
  window.winId();
  SecondTicker ticker(clock);

  // A watch ends on a file that is replaced, as editors save: every path is watched afresh after
  // each reading.
  QFileSystemWatcher watcher;
  const auto watch = [&] {
    const QStringList watched = watcher.files() + watcher.directories();
    if (!watched.isEmpty()) watcher.removePaths(watched);
    QStringList paths;
    for (const std::wstring& path : session.WatchedPaths()) {
      if (QFileInfo::exists(QString::fromStdWString(path))) paths << QString::fromStdWString(path);
    }
    if (!paths.isEmpty()) watcher.addPaths(paths);
  };
  QTimer reload;
  reload.setSingleShot(true);
  reload.setInterval(RELOAD_DELAY_MS);
  QObject::connect(&reload, &QTimer::timeout, [&] {
    if (session.Reload(clock)) window.CentreOnPrimaryScreen();
    watch();
    // The skin's folder came or went while the watch was being set.
    if (session.MayChangeReading(session.ParentPath())) reload.start();
  });
  const auto changed = [&reload, &session](const QString& path) {
    if (!reload.isActive() && session.MayChangeReading(path.toStdWString())) reload.start();
  };
  QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, changed);
  QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, changed);

  session.Reload(clock);
  watch();
  ShowClockWindow(window, ticker);
  const int status = QGuiApplication::exec();
  ticker.Stop();
  ReleaseSkinImages(clock.CurrentSkin);
  clock.window = nullptr;
  return status;
}

}  // namespace tool
