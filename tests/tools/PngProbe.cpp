// png_probe FILE [WxH] [X,Y=COLOUR]...: exit 0 when the PNG decodes, has that size, and every
// listed pixel is near its colour. COLOUR is RRGGBBAA (straight alpha), "opaque" (alpha 255, any
// colour) or "clear" (alpha 0); X,Y may be "mid" for the picture's middle pixel.

#include "platform/Image.h"
#include "PlatformSeam.h"
#include "platform/Session.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xff); }

// Allows each channel to be off by up to 24 of 255, so 128 accepts 104 to 152.
bool Near(int a, int b) { return std::abs(a - b) <= 24; }

// Premultiplied ARGB from the surface against the expectation; prints a line when it fails.
bool PixelMatches(const platform::Surface& surface, int width, int height,
                  const std::string& probe) {
  const std::size_t equals = probe.find('=');
  if (equals == std::string::npos) {
    std::printf("not a probe: %s\n", probe.c_str());
    return false;
  }
  const std::string where = probe.substr(0, equals);
  const std::string colour = probe.substr(equals + 1);
  int x = width / 2;
  int y = height / 2;
  if (where != "mid" && std::sscanf(where.c_str(), "%d,%d", &x, &y) != 2) {
    std::printf("not a place: %s\n", where.c_str());
    return false;
  }
  const std::uint32_t got = platform::PixelAt(surface, x, y);
  const int alpha = Channel(got, 24);
  bool ok = false;
  if (colour == "opaque") {
    ok = alpha == 255;
  } else if (colour == "clear") {
    ok = alpha == 0;
  } else if (colour.size() == 8) {
    const unsigned long want = std::strtoul(colour.c_str(), nullptr, 16);
    const int wantAlpha = static_cast<int>(want & 0xff);
    ok = Near(alpha, wantAlpha);
    for (int shift = 24; shift >= 8 && ok; shift -= 8) {
      const int straight = static_cast<int>((want >> shift) & 0xff);
      ok = Near(Channel(got, shift - 8), straight * wantAlpha / 255);
    }
  }
  if (!ok)
    std::printf("pixel %d,%d is %08x (premultiplied ARGB), wanted %s\n", x, y, got, colour.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: png_probe FILE [WxH] [X,Y=COLOUR]...\n");
    return 2;
  }
  const platform::ImagingSession imaging;
  const platform::ComApartment com;
  const std::string file = argv[1];
  const platform::ImagePtr image =
      platform::LoadImageFile(platform::OpenedFile(std::wstring(file.begin(), file.end())));
  const int width = image ? static_cast<int>(platform::ImageWidth(*image)) : 0;
  const int height = image ? static_cast<int>(platform::ImageHeight(*image)) : 0;
  if (width == 0 || height == 0) {
    std::printf("%s holds no picture\n", file.c_str());
    return 1;
  }
  platform::Surface surface(width, height);
  platform::FaceFrame frame;
  frame.Draw(*image, 0, 0, width, height);
  surface.Paint(frame);
  bool ok = true;
  for (int i = 2; i < argc; ++i) {
    const std::string probe = argv[i];
    int wantWidth = 0;
    int wantHeight = 0;
    if (probe.find('=') == std::string::npos &&
        std::sscanf(probe.c_str(), "%dx%d", &wantWidth, &wantHeight) == 2) {
      if (wantWidth != width || wantHeight != height) {
        std::printf("size %dx%d, wanted %s\n", width, height, probe.c_str());
        ok = false;
      }
    } else if (!PixelMatches(surface, width, height, probe)) {
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
