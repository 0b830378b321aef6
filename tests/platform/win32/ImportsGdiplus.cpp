// GDI+ imported the ordinary way, bound as the program starts: the control that shows whether
// the system loads a gdiplus.dll that lies beside a program.

#include <windows.h>
#include <gdiplus.h>

int main() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
