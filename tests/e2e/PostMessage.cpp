// post_message CLASS MESSAGE WPARAM LPARAM: posts one message to the first top-level window of
// the class, as the system or another program would. MESSAGE -1 is the shell's TaskbarCreated;
// MESSAGE -2 moves the window to WPARAM, LPARAM instead, as a drag by the user would; MESSAGE -3
// puts the cursor at WPARAM, LPARAM, where the system itself knows it at once (a pointer moved on
// the X server reaches wine's own idea of the cursor only some time later).
// Exits 1 when no such window exists.

#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string name = argv[1];
  const std::wstring className(name.begin(), name.end());
  HWND window = FindWindowW(className.c_str(), nullptr);
  if (window == nullptr) return 1;
  const long message = std::strtol(argv[2], nullptr, 0);
  if (message == -3) return SetCursorPos(std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
  if (message == -2) {
    const int x = std::atoi(argv[3]);
    const int y = std::atoi(argv[4]);
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  const UINT id =
      message < 0 ? RegisterWindowMessageW(L"TaskbarCreated") : static_cast<UINT>(message);
  const auto wParam = static_cast<WPARAM>(std::strtoull(argv[3], nullptr, 0));
  const auto lParam = static_cast<LPARAM>(std::strtoll(argv[4], nullptr, 0));
  return PostMessageW(window, id, wParam, lParam) ? 0 : 1;
}
