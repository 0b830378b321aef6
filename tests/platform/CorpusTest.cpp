// Every image of the test corpora through LoadImageFile: each ends as an image with or without a
// picture, none faults, hangs or balloons the process. With SKINCLOCK_CORPUS_REPORT set, one line
// per file (verdict, size, milliseconds) goes to that file for comparing the two stacks.

#include "SkinFiles.h"
#include "PlatformSeam.h"
#include "platform/Image.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

namespace {

namespace fs = std::filesystem;

// Peak resident memory of this process so far, in bytes.
std::uint64_t PeakMemory() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
#else
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
#endif
}

bool IsImageName(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* known : {".png", ".bmp", ".gif", ".jpg", ".jpeg", ".ico", ".tif", ".tiff"})
    if (extension == known) return true;
  return false;
}

TEST(ImageCorpus, EveryFileEndsCleanlyWithinBounds) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(Corpus("")))
    if (entry.is_regular_file() && IsImageName(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 550u);

  std::ofstream report;
  if (const char* name = std::getenv("SKINCLOCK_CORPUS_REPORT")) report.open(name);
  int decoded = 0;
  for (const fs::path& file : files) {
    const auto start = std::chrono::steady_clock::now();
    const platform::ImagePtr image = platform::LoadImageFile(platform::OpenedFile(WidePath(file)));
    ASSERT_NE(image, nullptr) << file;
    const std::uint32_t width = platform::ImageWidth(*image);
    const std::uint32_t height = platform::ImageHeight(*image);
    // Whatever came out must also draw without fault, scaled onto a small surface.
    platform::Surface surface(32, 32);
    platform::FaceFrame frame;
    frame.Draw(*image, 0, 0, 32, 32);
    surface.Paint(frame);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A bound against hangs, not a speed figure.
    EXPECT_LT(seconds, 5.0) << file;
    if (width > 0) ++decoded;
    if (report.is_open())
      report << fs::relative(file, Corpus("")).generic_string() << '\t'
             << (width > 0 ? "decoded" : "refused") << '\t' << width << 'x' << height << '\t'
             << static_cast<int>(seconds * 1000) << '\n';
  }
  if (report.is_open()) report << "#peak\t" << PeakMemory() / (1024 * 1024) << " MB\n";
  EXPECT_GT(decoded, 500);  // the valid suites must decode, not only end cleanly
  EXPECT_LT(PeakMemory(), 300ull * 1024 * 1024);
}

}  // namespace
