// Shows a real clock window with a face made here (a round dial with a red hour, green minute and
// blue second needle) for the given number of seconds, redrawn every second, then exits 0.
// Used to look at the window from outside: a screenshot, the colour under a needle.

#include "face/DrawClock.h"
#include "face/TimeSample.h"
#include "platform/ClockWindow.h"
#include "platform/Image.h"
#include "platform/Session.h"
#include "skin/CurrentSkin.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/ClockWindowWin32.h"
#else
#include <QApplication>
#include <QTimer>

#include "platform/qt/FaceWindow.h"
#endif

namespace {

platform::ImagePtr Solid(int width, int height, std::uint32_t colour) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
  return platform::MakeImage(width, height, pixels.data());
}

// A light disc with a dark rim on a clear square; corners stay fully transparent.
platform::ImagePtr Dial(int size) {
  // Zero is a fully transparent pixel, so whatever the loop leaves unwritten, the corners, stays
  // clear.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0);
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measured from the pixel's middle, hence the halves. At size 200, r is 100: pixel (0, 0)
      // lies about 140.7 away and stays clear, (100, 100) about 0.7 away and is light, and (195,
      // 100) about 95.5 away falls in the 8-pixel rim.
      const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
      std::uint32_t& p = pixels[static_cast<std::size_t>(y) * size + x];
      if (d < r - 8) p = 0xFFF0EEE6;
      else if (d < r) p = 0xFF303030;
    }
  }
  return platform::MakeImage(size, size, pixels.data());
}

// Each needle's centre is given in its own picture's pixels: the hour needle, 60 tall with its
// centre at row 52, has 52 rows above that point and 8 from it down.
void FillSkin() {
  CurrentSkin.dialImage = Dial(200);
  CurrentSkin.dialWidth = 200;
  CurrentSkin.dialHeight = 200;
  CurrentSkin.dialCenterX = 100;
  CurrentSkin.dialCenterY = 100;
  CurrentSkin.hourImage = Solid(8, 60, 0xFFD00000);
  CurrentSkin.hourCenterX = 4;
  CurrentSkin.hourCenterY = 52;
  CurrentSkin.minuteImage = Solid(6, 84, 0xFF00A000);
  CurrentSkin.minuteCenterX = 3;
  CurrentSkin.minuteCenterY = 76;
  CurrentSkin.secondImage = Solid(2, 90, 0xFF0000E0);
  CurrentSkin.secondCenterX = 1;
  CurrentSkin.secondCenterY = 80;
}

// Five seconds without an argument; text that is no number gives 0 from atoi, which ends the run
// almost at once.
int Seconds(int argc, char** argv) { return argc > 1 ? std::atoi(argv[1]) : 5; }

}  // namespace

#ifdef _WIN32
LRESULT CALLBACK CheckWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    DrawClock();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int main(int argc, char** argv) {
  // Declared first so that it outlives the pictures, which are released before main returns.
  platform::ImagingSession imaging;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = CheckWndProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"FaceCheckCls";
  RegisterClassExW(&wc);
  platform::ClockWindow =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"FaceCheckCls", nullptr,
                      WS_VISIBLE, 100, 100, 100, 100, nullptr, nullptr, instance, nullptr);
  FillSkin();
  platform::ResizeClockWindow(CurrentSkin.dialWidth, CurrentSkin.dialHeight);
  // The timer first fires after a full second, so the first face is drawn by hand.
  DrawClock();
  SetTimer(platform::ClockWindow, 1, 1000, nullptr);
  // The loop looks at the time only between messages, and GetMessageW blocks; the timer's tick
  // each second is what wakes it, so the run can last up to about a second longer.
  const DWORD end = GetTickCount() + static_cast<DWORD>(Seconds(argc, argv)) * 1000;
  MSG msg;
  while (GetTickCount() < end && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  ReleaseSkinImages();
  DestroyWindow(platform::ClockWindow);
  return 0;
}
#else
int main(int argc, char** argv) {
  // Qt needs the application object before any window is made, and it is destroyed last.
  QApplication app(argc, argv);
  platform::FaceWindow window;
  platform::SetClockWindow(&window);
  FillSkin();
  window.setPosition(100, 100);
  platform::ResizeClockWindow(CurrentSkin.dialWidth, CurrentSkin.dialHeight);
  window.show();
  DrawClock();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [] { DrawClock(); });
  tick.start(1000);
  // Counted by the event loop, so nothing quits before exec runs, even for 0 seconds.
  QTimer::singleShot(Seconds(argc, argv) * 1000, &app, &QApplication::quit);
  const int code = app.exec();
  // Done while the application and the window still exist.
  ReleaseSkinImages();
  return code;
}
#endif
