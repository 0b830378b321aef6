// The Linux shell does nothing on a change of time zone: the platform layer reads the zone again
// when TZ changes (and when the zone file's watch reports a change, ZoneWatchTest), so the next
// sample shows the new zone. Windows needs the shell's help (WM_TIMECHANGE); its test is with the
// window procedure.

#include "face/TimeSample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

TEST(TimeZone, AChangedZoneShowsAtTheNextSample) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  const struct {
    const char* zone;
    int hoursWest;
  } cases[] = {{"AAA3", 3}, {"BBB-5", -5}, {"UTC0", 0}, {"CCC11", 11}};
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    const std::time_t now = std::time(nullptr);
    const int hour = SampleTime().Hour();
    const int expected = ((std::gmtime(&now)->tm_hour - c.hoursWest) % 24 + 24) % 24;
    EXPECT_EQ(hour, expected) << c.zone;
  }
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

}  // namespace
