// post_message CLASS MESSAGE WPARAM LPARAM: posts one message to the first top-level window of
// the class, as the system or another program would. MESSAGE -1 is the shell's TaskbarCreated.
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
  const UINT id = message < 0 ? RegisterWindowMessageW(L"TaskbarCreated") : static_cast<UINT>(message);
  const auto wParam = static_cast<WPARAM>(std::strtoull(argv[3], nullptr, 0));
  const auto lParam = static_cast<LPARAM>(std::strtoll(argv[4], nullptr, 0));
  return PostMessageW(window, id, wParam, lParam) ? 0 : 1;
}
