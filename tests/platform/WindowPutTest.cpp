// Joining the rectangles of a change into fewer requests: every changed pixel still sent, and no
// request taking in more than the allowed pixels beside the change.

#include "platform/qt/WindowPut.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::int64_t Pixels(const QRect& r) { return std::int64_t{r.width()} * r.height(); }

QRegion Banded(const std::vector<QRect>& rects) {
  QRegion region;
  for (const QRect& r : rects) region += r;
  return region;
}

TEST(JoinedRects, JoinWhatLiesCloseAndKeepApartWhatDoesNot) {
  struct Case {
    const char* name;
    std::vector<QRect> area;
    std::int64_t waste;
    std::size_t requests;
  };
  const Case cases[] = {
      {"nothing", {}, 4096, 0},
      {"one", {QRect(3, 4, 10, 10)}, 0, 1},
      // A slanted needle's bands, each 16 rows and shifted 8 columns from the last.
      {"slanted bands",
       {QRect(0, 0, 40, 16), QRect(8, 16, 40, 16), QRect(16, 32, 40, 16)},
       1024,
       1},
      {"slanted bands, no waste", {QRect(0, 0, 40, 16), QRect(8, 16, 40, 16)}, 0, 2},
      // Two needles at opposite corners of a large face.
      {"far apart", {QRect(0, 0, 20, 20), QRect(1800, 1800, 20, 20)}, 16384, 2},
      {"side by side", {QRect(0, 0, 20, 20), QRect(20, 0, 20, 20)}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRegion area = Banded(c.area);
    const std::vector<QRect> joined = platform::JoinedRects(area, c.waste);
    EXPECT_EQ(joined.size(), c.requests);
  }
}

TEST(JoinedRects, CoverTheAreaAndTakeInNoMoreThanTheWasteBesideIt) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<QRect> rects;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      rects.emplace_back(static_cast<int>(random() % 400), static_cast<int>(random() % 400),
                         1 + static_cast<int>(random() % 60), 1 + static_cast<int>(random() % 40));
    }
    const QRegion area = Banded(rects);
    for (const std::int64_t waste : {std::int64_t{0}, std::int64_t{500}, std::int64_t{16384}}) {
      const std::vector<QRect> joined = platform::JoinedRects(area, waste);
      QRegion sent;
      for (const QRect& r : joined) {
        sent += r;
        std::int64_t inside = 0;
        for (const QRect& part : (area & r)) inside += Pixels(part);
        EXPECT_LE(Pixels(r) - inside, waste) << "round " << round;
      }
      EXPECT_TRUE((area - sent).isEmpty()) << "round " << round;
      EXPECT_LE(joined.size(), static_cast<std::size_t>(area.rectCount()));
      if (waste == 0) {
        // Nothing beside the area: the requests are the area's own pixels, each once.
        std::int64_t total = 0;
        for (const QRect& r : joined) total += Pixels(r);
        std::int64_t areaPixels = 0;
        for (const QRect& r : area) areaPixels += Pixels(r);
        EXPECT_EQ(total, areaPixels) << "round " << round;
      }
    }
  }
}

}  // namespace
