#include "app/win32/ClockPlacement.h"

#include "app/Placement.h"

#include <vector>

namespace {

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT area, LPARAM screens) {
  reinterpret_cast<std::vector<raster::PixelRect>*>(screens)->push_back(
      {area->left, area->top, area->right, area->bottom});
  return TRUE;
}

}  // namespace

void CentreClockWindow(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  MoveWindow(window, CentredPosition(GetSystemMetrics(SM_CXSCREEN), width),
             CentredPosition(GetSystemMetrics(SM_CYSCREEN), height), width, height, FALSE);
}

bool OffEveryMonitor(HWND window) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  std::vector<raster::PixelRect> screens;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&screens));
  return LiesOffEveryScreen({rect.left, rect.top, rect.right, rect.bottom}, screens);
}

SIZE ClockWindowSize(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void TakeSuggestedPosition(HWND window, const RECT& suggested) {
  SetWindowPos(window, nullptr, suggested.left, suggested.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowClockWindow(HWND window, SecondTicker& ticker) {
  CentreClockWindow(window);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  ticker.Start(window);
  ticker.Tick(true);
}

// lParam 2, not the cursor's place: the window system takes the drag from the mouse itself.
void DragClockWindow(HWND window) { SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 2); }
