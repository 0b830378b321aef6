#include "app/win32/EscapeMessages.h"

bool EscapeEnds(EscapeKey& escape, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) escape.Pressed();
      return false;
    case WM_KEYUP: return wParam == VK_ESCAPE && escape.Released();
    // A press whose release goes elsewhere (another window, the menu) is no longer the window's.
    case WM_KILLFOCUS:
    case WM_ENTERMENULOOP: escape.Forget(); return false;
    default: return false;
  }
}
