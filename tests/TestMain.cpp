#include "platform/Session.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::ComApartment com;
  platform::ImagingSession imaging;
  return RUN_ALL_TESTS();
}
