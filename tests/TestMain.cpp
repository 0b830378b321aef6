#include "platform/Session.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // In the clock's order: GDI+, then COM.
  const platform::ImagingSession imaging;
  const platform::ComApartment com;
  return RUN_ALL_TESTS();
}
