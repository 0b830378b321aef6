// window_texts TITLE: prints, in UTF-8, the text of each child window of the first top-level
// window of that title (a message box's words, its buttons), a child to a line, as another
// program on the desktop would read them. Exits 1 when no such window exists.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL CALLBACK PrintText(HWND child, LPARAM) {
  wchar_t text[4096] = {};
  DWORD_PTR length = 0;
  // Asked of the window's own thread, as text another process shows is read.
  SendMessageTimeoutW(child, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, 5000, &length);
  const std::wstring line = std::wstring(text) + L"\n";
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), size,
                      nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string title = argv[1];
  const HWND window = FindWindowW(nullptr, std::wstring(title.begin(), title.end()).c_str());
  if (window == nullptr) return 1;
  EnumChildWindows(window, PrintText, 0);
  return 0;
}
