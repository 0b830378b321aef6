#pragma once
// The clock window's input on Linux: a left press drags it, a right press asks for the menu there,
// Escape released or a close by the window manager asks to end the program.

#include "app/EscapeKey.h"
#include "app/qt/SecondTicker.h"
#include "platform/qt/FaceWindow.h"

#include <QPoint>

#include <functional>

class ClockFaceWindow : public platform::FaceWindow {
 public:
  // `openMenu` gets the pointer's place on the screen; a window without one leaves the right
  // button alone.
  explicit ClockFaceWindow(std::function<void()> requestExit,
                           std::function<void(QPoint)> openMenu = {});

  // Marks the window as one that taskbars and pagers leave out, and that compositors draw no
  // shadow for; call before it is first shown.
  void SkipTaskbarAndPager();

  // Puts the window, at the size the clock window has, in the middle of the primary screen.
  void CentreOnPrimaryScreen();

  // A menu opens: an Escape pressed before it is the menu's.
  void ForgetEscape() { escape_.Forget(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;

 private:
  std::function<void()> requestExit_;
  std::function<void(QPoint)> openMenu_;
  // Set while we move the window ourselves, where no window manager can do it for us.
  bool dragging_ = false;
  EscapeKey escape_;
  bool shownOnce_ = false;
  QPoint grabOffset_;
};

// What the clock and the preview do once the first skin is in use: centre the window, start the
// tick, show, raise and activate the window, and draw the face (the tick's, with the next
// second's composed ahead).
void ShowClockWindow(ClockFaceWindow& window, SecondTicker& ticker);
