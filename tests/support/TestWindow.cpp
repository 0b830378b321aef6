#include "TestWindow.h"
#include "PlatformSeam.h"

#include "face/DrawClock.h"
#include "platform/Surface.h"

long FirstDifference(const TestWindow& window, const SkinRecord& skin, int hour, int minute,
                     int second) {
  platform::Surface whole(skin.dialWidth, skin.dialHeight);
  ComposeFace(skin, hour, minute, second, whole);
  for (int y = 0; y < skin.dialHeight; ++y) {
    for (int x = 0; x < skin.dialWidth; ++x) {
      if (window.FacePixel(x, y) != window.AsHeld(platform::PixelAt(whole, x, y))) {
        return static_cast<long>(y) * skin.dialWidth + x;
      }
    }
  }
  return -1;
}

#ifdef _WIN32
#include "platform/win32/LayeredWindow.h"

#include <windows.h>

#include <cstring>
#include <map>

namespace {

const wchar_t* WindowClass() {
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

// What a layered window was handed: the dirty part of each update laid over the ones before.
struct Taken {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The test windows' records; windows are made and used on the test's one thread.
std::map<HWND, Taken>& Records() {
  static std::map<HWND, Taken> records;
  return records;
}

// The system's call, then the part it took copied from the source's DIB section, the right way
// up; a new size starts afresh.
BOOL WINAPI RecordUpdate(HWND window, const UPDATELAYEREDWINDOWINFO* info) {
  if (!UpdateLayeredWindowIndirect(window, info)) return FALSE;
  DIBSECTION dib{};
  const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(info->hdcSrc, OBJ_BITMAP));
  if (GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBits == nullptr) {
    return TRUE;
  }
  Taken& taken = Records()[window];
  const int width = dib.dsBm.bmWidth;
  const int height = dib.dsBm.bmHeight;
  if (taken.width != width || taken.height != height) {
    taken.width = width;
    taken.height = height;
    taken.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  }
  RECT dirty{0, 0, width, height};
  if (info->prcDirty != nullptr) dirty = *info->prcDirty;
  const auto* bits = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
  for (int y = dirty.top; y < dirty.bottom; ++y) {
    const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
    std::memcpy(&taken.pixels[static_cast<std::size_t>(y) * width + dirty.left],
                bits + (stored * width + dirty.left) * 4,
                static_cast<std::size_t>(dirty.right - dirty.left) * 4);
  }
  return TRUE;
}

class CountingWindow : public platform::LayeredWindow {
 public:
  explicit CountingWindow(HWND window) : LayeredWindow(window, RecordUpdate) {}
  void Show(const platform::FaceFrame& frame) override {
    ++shown;
    LayeredWindow::Show(frame);
  }
  std::uint64_t shown = 0;
};

}  // namespace

struct TestWindow::Native {
  HWND handle = nullptr;
  std::unique_ptr<CountingWindow> window;
};

TestWindow::TestWindow(int left, int top, int width, int height)
    : native_(std::make_unique<Native>()) {
  // Left hidden: sizing and UpdateLayeredWindow work the same, and wine maps a shown window slowly.
  native_->handle = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WindowClass(),
                                    L"", WS_POPUP, left, top, width, height, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  native_->window = std::make_unique<CountingWindow>(native_->handle);
}

TestWindow::TestWindow(int left, int top, int width, int height, ThroughTheSocket)
    : TestWindow(left, top, width, height) {}

TestWindow::~TestWindow() {
  native_->window.reset();
  Records().erase(native_->handle);
  DestroyWindow(native_->handle);
}

platform::ClockWindow* TestWindow::Window() const { return native_->window.get(); }

std::uint64_t TestWindow::FaceKey() const { return native_->window->shown; }

std::uint32_t TestWindow::FacePixel(int x, int y) const {
  const auto found = Records().find(native_->handle);
  if (found == Records().end()) return 0;
  const Taken& face = found->second;
  if (x < 0 || y < 0 || x >= face.width || y >= face.height) return 0;
  return face.pixels[static_cast<std::size_t>(y) * face.width + x];
}

std::uint32_t TestWindow::AsHeld(std::uint32_t facePixel) const { return facePixel; }
bool TestWindow::ReadScreen(std::vector<std::uint32_t>*, int*, int*) const { return false; }
bool TestWindow::ShapeIsTheFace() const { return false; }

#else
#include "FaceWindowSeam.h"
#include "platform/qt/FaceWindow.h"
#include "platform/qt/WindowShape.h"
#include "platform/qt/XDelivery.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace {

// Widgets need an application object; tests make one the first time a window is wanted.
void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "skinclock_tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

class CountingWindow : public platform::FaceWindow {
 public:
  explicit CountingWindow(DeliveryPick pick) : FaceWindow(pick) {}
  void Show(const platform::FaceFrame& frame) override {
    ++shown;
    FaceWindow::Show(frame);
  }
  std::uint64_t shown = 0;
};

// The clock's own choice, but on X through the socket.
std::unique_ptr<platform::FaceDelivery> ThroughSocket(QWindow& window) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (auto x = platform::XDelivery::Attach(window, false)) return x;
  }
  return platform::PickDelivery(window);
}

}  // namespace

struct TestWindow::Native {
  std::unique_ptr<CountingWindow> window;
};

namespace {

std::unique_ptr<CountingWindow> Made(int left, int top, int width, int height,
                                     platform::FaceWindow::DeliveryPick pick) {
  EnsureApplication();
  auto window = std::make_unique<CountingWindow>(pick);
  window->setPosition(left, top);
  window->Resize(width, height);
  window->show();
  return window;
}

}  // namespace

TestWindow::TestWindow(int left, int top, int width, int height)
    : native_(std::make_unique<Native>()) {
  native_->window = Made(left, top, width, height, platform::PickDelivery);
}

TestWindow::TestWindow(int left, int top, int width, int height, ThroughTheSocket)
    : native_(std::make_unique<Native>()) {
  native_->window = Made(left, top, width, height, ThroughSocket);
}

TestWindow::~TestWindow() = default;

platform::ClockWindow* TestWindow::Window() const { return native_->window.get(); }

std::uint64_t TestWindow::FaceKey() const { return native_->window->shown; }

std::uint32_t TestWindow::FacePixel(int x, int y) const {
  const QImage* face = platform::FaceWindowSeam::Held(*native_->window);
  if (face == nullptr || !face->valid(x, y)) return 0;
  return reinterpret_cast<const std::uint32_t*>(face->constScanLine(y))[x];
}

std::uint32_t TestWindow::AsHeld(std::uint32_t facePixel) const {
  return platform::FaceWindowSeam::HoldsShapedPixels(*native_->window)
             ? platform::ShapedPixel(facePixel)
             : facePixel;
}

bool TestWindow::ShapeIsTheFace() const {
  platform::FaceWindow& window = *native_->window;
  const QImage* face = platform::FaceWindowSeam::Held(window);
  const QRegion& shape = platform::FaceWindowSeam::Shape(window);
  return face != nullptr && !shape.isEmpty() &&
         shape.xored(platform::VisibleRegion(*face, QRegion(face->rect()))).isEmpty();
}

bool TestWindow::ReadScreen(std::vector<std::uint32_t>* pixels, int* width, int* height) const {
  platform::FaceWindow& window = *native_->window;
  QScreen* screen = window.screen();
  if (screen == nullptr) return false;
  const QImage shot =
      screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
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
