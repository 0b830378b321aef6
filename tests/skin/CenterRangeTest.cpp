// A centre from a stranger's settings reaches the drawing arithmetic, which negates and adds it:
// the reader holds every centre to a range where that cannot overflow.

#include "face/DrawClock.h"
#include "platform/Surface.h"
#include "skin/ReadSkin.h"
#include "SkinFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace fs = std::filesystem;

namespace {

struct CenterCase {
  const char* text;
  std::int32_t reads;
};

// The ends of 32 bits and their neighbours, the limit and its neighbours, and digits past 32 bits
// (which the decimal reader clamps first).
const CenterCase CASES[] = {
    {"-2147483648", -CENTER_LIMIT}, {"-2147483647", -CENTER_LIMIT},
    {"2147483647", CENTER_LIMIT},   {"2147483646", CENTER_LIMIT},
    {"-1000001", -CENTER_LIMIT},    {"-1000000", -CENTER_LIMIT},
    {"-999999", -999999},           {"999999", 999999},
    {"1000000", CENTER_LIMIT},      {"1000001", CENTER_LIMIT},
    {"99999999999", CENTER_LIMIT},  {"-99999999999", -CENTER_LIMIT},
};

std::string Settings(std::size_t part, bool y, const char* text) {
  static const char* const names[] = {"dial", "hourNeedle", "minuteNeedle", "secondNeedle"};
  static const char* const files[] = {"dial.png", "hour.png", "minute.png", "second.png"};
  std::string out = "<?xml version=\"1.0\"?><skin>";
  for (std::size_t p = 0; p < 4; ++p) {
    const bool here = p == part;
    out += std::string("<") + names[p] + "><filename>" + files[p] + "</filename><centerX>" +
           (here && !y ? text : "3") + "</centerX><centerY>" + (here && y ? text : "4") +
           "</centerY></" + names[p] + ">";
  }
  return out + "</skin>";
}

TEST(SkinCenters, EachIsHeldToTheRangeTheDrawingTakes) {
  const fs::path folder = MakeScratchFolder();
  for (const auto& entry : fs::directory_iterator(FixtureSkin("Small")))
    fs::copy_file(entry.path(), folder / entry.path().filename());
  const std::wstring path = WidePath(folder / "");  // a folder path ends in a separator
  for (std::size_t part = 0; part < SKIN_PART_COUNT; ++part) {
    for (const bool y : {false, true}) {
      for (const CenterCase& c : CASES) {
        WriteFile(folder / "setting.xml", Settings(part, y, c.text));
        const SkinReading reading = ReadSkin(path);
        ASSERT_TRUE(reading.check.Passed()) << part << " " << c.text;
        const SkinRecord& skin = reading.skin;
        EXPECT_EQ(y ? skin.CenterY(part) : skin.CenterX(part), c.reads)
            << "part " << part << (y ? " y " : " x ") << c.text;
        EXPECT_EQ(y ? skin.CenterX(part) : skin.CenterY(part), y ? 3 : 4) << part << c.text;
        // Drawn at every second of a minute: the sanitizers see the arithmetic on it.
        platform::Surface surface(skin.dialWidth, skin.dialHeight);
        for (int second = 0; second < 60; second += 15) ComposeFace(skin, 10, 10, second, surface);
      }
    }
  }
  fs::remove_all(folder);
}

}  // namespace
