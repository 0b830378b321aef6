// A whole skin folder from the bytes (WriteSkin): setting.xml and four pictures of their own,
// d.png, h.png, m.png and s.png, which the skin's four file names may name, so that the budget of
// the four together and each part's own picture are reached. Then ReadSkin, as the tool reads it,
// and a real LoadSkin into a clock window.

#include "FuzzFiles.h"
#include "TestWindow.h"
#include "app/LoadSkin.h"
#include "face/DrawClock.h"
#include "platform/Image.h"
#include "skin/ReadSkin.h"
#include "skin/SkinFolder.h"

#include <cstdlib>
#include <filesystem>

namespace {
TestWindow* Window = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartOffscreenApplication();
  Window = new TestWindow(10, 10, 1, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::string folder = [] {
    const std::wstring skins = SkinsFolder();
    const std::string theme(skins.begin(), skins.end());  // ASCII: the build tree's path
    std::filesystem::create_directories(theme);
    return ScratchFolder(theme);
  }();
  static const std::wstring name = [] {
    const std::string trimmed = folder.substr(0, folder.size() - 1);
    const std::string leaf = trimmed.substr(trimmed.rfind('/') + 1);
    return Wide(leaf);
  }();

  static const char* const PICTURES[4] = {"d.png", "h.png", "m.png", "s.png"};
  if (!WriteSkin(folder, data, size, PICTURES)) std::abort();

  // Each input starts from no skin.
  Clock clock = ClockOn(*Window);
  const SkinReading reading = ReadSkin(Wide(folder));
  const bool loaded = LoadSkin(clock, name);
  // The same files read the same, and the clock puts in use exactly what was read.
  if (loaded != reading.check.Passed()) std::abort();
  if (loaded) {
    const SkinRecord& skin = clock.CurrentSkin;
    for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
      if (!skin.Image(part) || skin.CenterX(part) != reading.skin.CenterX(part) ||
          skin.CenterY(part) != reading.skin.CenterY(part))
        std::abort();
    }
    if (skin.dialWidth != static_cast<std::int32_t>(platform::ImageWidth(*skin.dialImage)) ||
        skin.dialWidth != reading.skin.dialWidth)
      std::abort();
    clock.Draw();
  } else if (reading.skin.dialImage) {
    std::abort();  // a refused reading hands nothing on
  }
  return 0;
}
