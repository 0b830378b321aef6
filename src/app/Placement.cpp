#include "app/Placement.h"

int CentredPosition(int screen, int window) { return (screen - window) / 2; }

bool LiesOffEveryScreen(const raster::PixelRect& window,
                        const std::vector<raster::PixelRect>& screens) {
  if (screens.empty()) return false;
  for (const raster::PixelRect& screen : screens) {
    if (window.left < screen.right && screen.left < window.right && window.top < screen.bottom &&
        screen.top < window.bottom) {
      return false;
    }
  }
  return true;
}
