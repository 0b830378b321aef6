// hold_desktop: keeps wine's desktop up for a whole test run. Wine ends its desktop process a
// moment after the last window goes, and starts it again for the next window; GUI tests that
// start side by side meanwhile fail to make theirs. One hidden window, made as soon as the desktop
// takes it, keeps it up until wineserver -k. Prints "ready" once the window exists.

#include <windows.h>

#include <cstdio>

int main() {
  HWND window = nullptr;
  for (int attempt = 0; attempt < 300 && window == nullptr; ++attempt) {
    window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"hold_desktop", WS_POPUP, 0, 0, 1, 1,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 1;
  std::puts("ready");
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
