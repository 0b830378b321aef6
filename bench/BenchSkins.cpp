#include "BenchSkins.h"
#include "PlatformSeam.h"

#include "platform/Image.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB
};

// Alpha is clamped, so callers can pass a plain distance to an edge. Colours are scaled by the
// rounded alpha: 0.5 becomes 128, and a red of 220 is stored as 220 * 128 / 255 = 110. The colours
// themselves must lie in 0..255, or they would spill into the next channel.
std::uint32_t Premultiplied(double alpha, int r, int g, int b) {
  const int a = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r * a / 255) << 16 |
         static_cast<std::uint32_t>(g * a / 255) << 8 | static_cast<std::uint32_t>(b * a / 255);
}

// Varied colours on purpose: a flat dial would compress and decode unrealistically fast.
Picture Dial(int size) {
  Picture p{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
  const double c = (size - 1) / 2.0;
  const double radius = size / 2.0 - 0.5;
  constexpr double PI = 3.14159265358979323846;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - c;
      const double dy = y - c;
      const double r = std::sqrt(dx * dx + dy * dy);
      // At size 240 the centre and the radius are both 119.5; pixel (0, 119) lies about 119.501
      // away and gets roughly half coverage. Pixels skipped below keep the vector's zero, which is
      // fully transparent.
      const double edge = radius - r + 0.5;  // 1 px of antialiased rim
      if (edge <= 0) continue;
      const double angle = std::atan2(dy, dx);
      // atan2 gives -30..30 minutes, and adding 60 keeps fmod's input positive. The extra 0.25
      // centres the tick's half-minute inner end on its minute: angle 0 yields 0.25, midway in
      // 0..0.5.
      const double minute = std::fmod(angle / (2 * PI) * 60 + 60.25, 1.0);
      const bool tick = r > radius * 0.88 && minute < 0.5 * (1 + 3.0 * (r / radius - 0.88));
      int shade = 200 + static_cast<int>(40 * r / radius) + ((x ^ y) & 7);
      if (tick) shade = 30;
      p.pixels[static_cast<std::size_t>(y) * size + x] =
          Premultiplied(edge, shade, std::min(255, shade + 10), 255 - shade / 4);
    }
  }
  return p;
}

// A needle pointing up from its pivot, tapering to its tip, with soft long edges.
Picture Needle(int width, int height, int r, int g, int b) {
  Picture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  const double c = (width - 1) / 2.0;
  for (int y = 0; y < height; ++y) {
    // Half the width at this row: 0.15 of the width at the tip, 0.5 at the foot, so 3.3 to 11 px
    // for a width of 22. The 0.5 floor keeps small needles from vanishing, and the inner max
    // avoids dividing by zero for a single row.
    const double half = std::max(0.5, (0.15 + 0.35 * y / std::max(1, height - 1)) * width);
    for (int x = 0; x < width; ++x) {
      const double alpha = half - std::abs(x - c) + 0.5;
      if (alpha > 0)
        p.pixels[static_cast<std::size_t>(y) * width + x] = Premultiplied(alpha, r, g, b);
    }
  }
  return p;
}

struct Part {
  Picture picture;
  int centerX;
  int centerY;
};

// Rounds to the nearest pixel by adding half the divisor: 13 on a 120 px dial is (1560 + 120) /
// 240 = 7. The result is at least 1, so no needle picture is empty.
int Scaled(int classic, int dialSize) { return std::max(1, (classic * dialSize + 120) / 240); }

// The Classic skin's needles (hour 26 x 85, minute 24 x 118, second 22 x 137, pivots near the
// foot) at the dial's scale.
Part NeedlePart(int dialSize, int w, int h, int px, int py, int r, int g, int b) {
  return {Needle(Scaled(w, dialSize), Scaled(h, dialSize), r, g, b), Scaled(px, dialSize),
          Scaled(py, dialSize)};
}

struct Parts {
  Part dial, hour, minute, second;
};

Parts MakeParts(int size) {
  return {{Dial(size), size / 2, size / 2},
          NeedlePart(size, 26, 85, 13, 66, 20, 20, 40),
          NeedlePart(size, 24, 118, 12, 96, 30, 30, 60),
          NeedlePart(size, 22, 137, 11, 106, 220, 30, 30)};
}

platform::ImagePtr ImageOf(const Picture& p) {
  return platform::MakeImage(p.width, p.height, p.pixels.data());
}

bool SavePicture(const Picture& p, const std::wstring& path) {
  platform::Surface surface(p.width, p.height);
  const platform::ImagePtr image = ImageOf(p);
  if (!surface.HasPixels() || !image) return false;
  platform::FaceFrame frame;
  frame.Draw(*image, 0, 0, p.width, p.height);
  surface.Paint(frame);
  return surface.SavePng(path);
}

}  // namespace

SkinRecord MakeBenchSkin(int dialSize) {
  Parts parts = MakeParts(dialSize);
  SkinRecord skin;
  skin.dialImage = ImageOf(parts.dial.picture);
  skin.dialWidth = dialSize;
  skin.dialHeight = dialSize;
  skin.dialCenterX = parts.dial.centerX;
  skin.dialCenterY = parts.dial.centerY;
  skin.hourImage = ImageOf(parts.hour.picture);
  skin.hourCenterX = parts.hour.centerX;
  skin.hourCenterY = parts.hour.centerY;
  skin.minuteImage = ImageOf(parts.minute.picture);
  skin.minuteCenterX = parts.minute.centerX;
  skin.minuteCenterY = parts.minute.centerY;
  skin.secondImage = ImageOf(parts.second.picture);
  skin.secondCenterX = parts.second.centerX;
  skin.secondCenterY = parts.second.centerY;
  return skin;
}

bool WriteBenchSkin(int dialSize, const std::wstring& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(fs::path(folder), error);
  if (error) return false;
  const Parts parts = MakeParts(dialSize);
  const struct {
    const char* element;
    const wchar_t* file;
    const Part& part;
  } entries[] = {{"dial", L"dial.png", parts.dial},
                 {"hourNeedle", L"hour.png", parts.hour},
                 {"minuteNeedle", L"minute.png", parts.minute},
                 {"secondNeedle", L"second.png", parts.second}};
  // A failed open is not caught here: it sets the stream's fail state, later writes do nothing,
  // and the check after the flush returns false.
  std::ofstream xml(fs::path(folder) / L"setting.xml", std::ios::binary);
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n";
  for (const auto& e : entries) {
    if (!SavePicture(e.part.picture, (fs::path(folder) / e.file).wstring())) return false;
    xml << "  <" << e.element << "><filename>" << fs::path(e.file).string()
        << "</filename><centerX>" << e.part.centerX << "</centerX><centerY>" << e.part.centerY
        << "</centerY></" << e.element << ">\n";
  }
  xml << "</skin>\n";
  return static_cast<bool>(xml.flush());
}
