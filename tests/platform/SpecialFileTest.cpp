// Names in a skin may point at things that are not files. None of them may hold the clock.

#include "SkinFiles.h"
#include "PlatformSeam.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A FIFO opens for reading only once a writer comes, unless it is opened without blocking.
TEST(SpecialFiles, PipeNamedAsAnImageHasNoPictureAndDoesNotBlock) {
  const fs::path folder = MakeScratchFolder();
  const fs::path pipe = folder / "dial.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto load = std::async(std::launch::async, [&] {
    return platform::ImageWidth(*platform::LoadImageFile(platform::OpenedFile(WidePath(pipe))));
  });
  const bool finished = load.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!finished) {
    // Let the blocked open go, so that the test fails rather than hangs.
    const int writer = ::open(pipe.c_str(), O_WRONLY);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_TRUE(finished) << "LoadImageFile blocked on a pipe";
  EXPECT_EQ(load.get(), 0u);
  fs::remove_all(folder);
}

TEST(SpecialFiles, DeviceNamedAsAnImageHasNoPicture) {
  for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/null"}) {
    const platform::ImagePtr image =
        platform::LoadImageFile(platform::OpenedFile(WidePath(device)));
    ASSERT_NE(image, nullptr) << device;
    EXPECT_EQ(platform::ImageWidth(*image), 0u) << device;
  }
}

}  // namespace
#endif
