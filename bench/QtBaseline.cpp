// The least a Qt Widgets clock could be: one frameless translucent window and a tray icon, and
// nothing that ticks. The running clock's memory and wake-ups are judged against this.

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setBrush(QColor(230, 230, 240));
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  window.setAttribute(Qt::WA_TranslucentBackground);
  window.resize(240, 240);
  window.show();

  QPixmap icon(32, 32);
  icon.fill(QColor(40, 40, 80));
  QSystemTrayIcon tray{QIcon(icon)};
  tray.show();
  return QApplication::exec();
}
