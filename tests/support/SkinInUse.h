#pragma once
// What a skin load may change, read in one go: the clock's skin in use (its image objects and
// numbers), its window's rectangle and the face the window last took. A refused load leaves all of
// it as it was.

#include "TestWindow.h"
#include "app/Clock.h"

#include <array>
#include <cstdint>
#include <ostream>

// The eight centres, dial x and y first, in part order.
inline std::array<std::int32_t, 2 * SKIN_PART_COUNT> Centres(const SkinRecord& skin) {
  std::array<std::int32_t, 2 * SKIN_PART_COUNT> centres{};
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    centres[2 * part] = skin.CenterX(part);
    centres[2 * part + 1] = skin.CenterY(part);
  }
  return centres;
}

struct SkinInUse {
  std::array<const platform::Image*, SKIN_PART_COUNT> images{};
  std::int32_t dialWidth = 0;
  std::int32_t dialHeight = 0;
  std::array<std::int32_t, 2 * SKIN_PART_COUNT> centres{};
  raster::PixelRect rect;
  std::uint64_t faceKey = 0;

  static SkinInUse Now(const Clock& clock, const TestWindow& window) {
    SkinInUse now;
    const SkinRecord& skin = clock.CurrentSkin;
    for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part)
      now.images[part] = skin.Image(part).get();
    now.dialWidth = skin.dialWidth;
    now.dialHeight = skin.dialHeight;
    now.centres = Centres(skin);
    now.rect = clock.window != nullptr ? clock.window->Rect() : raster::PixelRect{};
    now.faceKey = window.FaceKey();
    return now;
  }

  bool operator==(const SkinInUse& o) const {
    return images == o.images && dialWidth == o.dialWidth && dialHeight == o.dialHeight &&
           centres == o.centres && rect.left == o.rect.left && rect.top == o.rect.top &&
           rect.right == o.rect.right && rect.bottom == o.rect.bottom && faceKey == o.faceKey;
  }
};

inline std::ostream& operator<<(std::ostream& out, const SkinInUse& s) {
  out << "images";
  for (const platform::Image* image : s.images) out << ' ' << image;
  out << ", dial " << s.dialWidth << " x " << s.dialHeight << ", centres";
  for (const std::int32_t centre : s.centres) out << ' ' << centre;
  return out << ", window (" << s.rect.left << ", " << s.rect.top << ")-(" << s.rect.right << ", "
             << s.rect.bottom << "), face " << s.faceKey;
}
