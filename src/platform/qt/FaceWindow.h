#pragma once
// The clock window on Linux: frameless, kept on top, left out of taskbars and pagers, with a
// translucent background whose whole content is the last face presented.

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace platform {

class FaceWindow : public QWidget {
 public:
  FaceWindow();

  // Replaces the window's whole image and paints it at once.
  void ShowFace(QImage face);
  const QImage& face() const { return face_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage face_;
  QRegion shape_;
};

// Hands the window to the platform layer; null takes it away again.
void SetClockWindow(FaceWindow* window);

// True when an X compositing manager runs, so translucent pixels blend with the desktop; without
// one the window is cut to its visible pixels instead.
bool CompositingActive();

// The pixels of a premultiplied face whose alpha is not 0.
QRegion VisibleRegion(const QImage& face);

}  // namespace platform
