/*
 * Backs the test window with a real window of the platform and reads back the face it was last
 * given. Each platform branch defines the same TestWindow members over untyped handles: a layered
 * HWND with a separate record of presented faces on Windows, a FaceWindow that holds its own face
 * elsewhere. The constructor sets up that record or copy before any face can arrive, and the
 * accessors only cast the handles back and read. FirstDifference sits above both branches because
 * it needs nothing but FacePixel and a freshly composed surface.
 */
#include "TestWindow.h"

#include "face/DrawClock.h"
#include "platform/Surface.h"

// Scans row by row and stops at the first mismatch: on a dial 200 wide, a difference at x 5, y 3
// gives 3 * 200 + 5 = 605. A window face smaller than the dial reads as 0 past its edge, so it
// differs wherever the composed pixel there isn't 0.
long FirstDifference(const TestWindow& window, const SkinRecord& skin, int hour, int minute,
                     int second) {
  platform::Surface whole(skin.dialWidth, skin.dialHeight);
  ComposeFace(skin, hour, minute, second, whole);
  for (int y = 0; y < skin.dialHeight; ++y) {
    for (int x = 0; x < skin.dialWidth; ++x) {
      if (window.FacePixel(x, y) != whole.PixelAt(x, y)) {
        return static_cast<long>(y) * skin.dialWidth + x;
      }
    }
  }
  return -1;
}

#ifdef _WIN32
#include "platform/win32/ClockWindowWin32.h"
#include "platform/win32/PresentedFaces.h"

#include <windows.h>

namespace {
const wchar_t* WindowClass() {
  // The static's initialiser runs once per process, since registering the same class name a second
  // time fails.
  static const wchar_t* name = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SkinclockTestWindow";
    RegisterClassExW(&windowClass);
    return L"SkinclockTestWindow";
  }();
  return name;
}
}  // namespace

TestWindow::TestWindow(int left, int top, int width, int height) {
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WindowClass(),
                                L"", WS_POPUP, left, top, width, height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  // Left hidden: sizing and UpdateLayeredWindow work the same, and wine maps a shown window slowly.
  auto* faces = new platform::PresentedFace();
  platform::KeepPresentedFaces(window, faces);
  window_ = window;
  faces_ = faces;
}

TestWindow::~TestWindow() {
  // The platform layer lets go of the record before the window and then the record are destroyed,
  // so it is never left with a pointer to freed memory.
  platform::KeepPresentedFaces(static_cast<HWND>(window_), nullptr);
  DestroyWindow(static_cast<HWND>(window_));
  delete static_cast<platform::PresentedFace*>(faces_);
}

platform::ClockWindow TestWindow::Window() const {
  return platform::WindowOf(static_cast<HWND>(window_));
}

std::uint64_t TestWindow::FaceKey() const {
  return static_cast<const platform::PresentedFace*>(faces_)->serial;
}

std::uint32_t TestWindow::FacePixel(int x, int y) const {
  const platform::PresentedFace& face = *static_cast<const platform::PresentedFace*>(faces_);
  if (x < 0 || y < 0 || x >= face.width || y >= face.height) return 0;
  return face.pixels[static_cast<std::size_t>(y) * face.width + x];
}
bool TestWindow::ReadScreen(std::vector<std::uint32_t>*, int*, int*) const { return false; }
bool TestWindow::ShapeIsTheFace() const { return false; }

#else
#include "FaceWindowSeam.h"
#include "platform/qt/FaceWindow.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace {
// Widgets need an application object; tests make one the first time a window is wanted.
void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  // Qt picks its platform plugin while the application object is constructed, so the variable must
  // be set before that. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "skinclock_tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}
}  // namespace

TestWindow::TestWindow(int left, int top, int width, int height) {
  EnsureApplication();
  auto* window = new platform::FaceWindow();
  // The tests read back the face the window composed; the window itself needs no copy of it.
  platform::FaceWindowSeam::KeepFaceCopy(*window);
  window->setPosition(left, top);
  window->ResizeToFace(QSize(width, height));
  window->show();
  window_ = window;
}

TestWindow::~TestWindow() { delete static_cast<platform::FaceWindow*>(window_); }

platform::ClockWindow TestWindow::Window() const {
  return platform::WindowOf(*static_cast<platform::FaceWindow*>(window_));
}

std::uint64_t TestWindow::FaceKey() const {
  return static_cast<platform::FaceWindow*>(window_)->facesShown();
}

std::uint32_t TestWindow::FacePixel(int x, int y) const {
  const QImage& face = static_cast<platform::FaceWindow*>(window_)->face();
  // Stops a read outside the image, and also covers a window that has no face yet, as a null image
  // has no valid position.
  if (!face.valid(x, y)) return 0;
  return reinterpret_cast<const std::uint32_t*>(face.constScanLine(y))[x];
}
#endif

#ifndef _WIN32
bool TestWindow::ShapeIsTheFace() const {
  const auto* window = static_cast<platform::FaceWindow*>(window_);
  const QImage& face = window->face();
  // Two regions are equal when their exclusive or is empty. The first test is needed because an
  // empty shape would otherwise match a face with nothing visible.
  return !window->shape().isEmpty() &&
         window->shape().xored(platform::VisibleRegion(face, QRegion(face.rect()))).isEmpty();
}

bool TestWindow::ReadScreen(std::vector<std::uint32_t>* pixels, int* width, int* height) const {
  auto* window = static_cast<platform::FaceWindow*>(window_);
  QScreen* screen = window->screen();
  if (screen == nullptr) return false;
  const QImage shot =
      screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
  // Both failure returns come before the outputs are touched, so the caller's values stay as they
  // were.
  if (shot.isNull()) return false;
  *width = shot.width();
  *height = shot.height();
  pixels->resize(static_cast<std::size_t>(shot.width()) * shot.height());
  for (int y = 0; y < shot.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(shot.constScanLine(y));
    std::copy(row, row + shot.width(),
              pixels->begin() + static_cast<std::ptrdiff_t>(y) * shot.width());
  }
  return true;
}
#endif
