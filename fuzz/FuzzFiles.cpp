#include "FuzzFiles.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string Made;

void RemoveScratch() {
  std::error_code ignored;
  if (!Made.empty()) fs::remove_all(Made, ignored);
}
}  // namespace

const std::string& ScratchFolder(const std::string& parent) {
  if (Made.empty()) {
    const fs::path folder = fs::path(parent) / (".fuzz-" + std::to_string(getpid()));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    Made = folder.string() + "/";
    std::atexit(RemoveScratch);
  }
  return Made;
}

bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // Empty input skips fwrite, as data may then be null. fclose runs even after a short write, and
  // its result counts because buffered bytes can still fail there.
  const bool whole = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && whole;
}

bool WriteSkin(const std::string& folder, const std::uint8_t* data, std::size_t size,
               const char* const names[4]) {
  std::size_t at = 0;
  const auto piece = [&](bool last) {
    std::size_t length = size - at;
    if (!last) {
      length =
          at + 2 <= size ? std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2) : 0;
      at = std::min(at + 2, size);
    }
    const std::uint8_t* start = data + at;
    at += length;
    return std::make_pair(start, length);
  };
  const auto [settings, settingsSize] = piece(false);
  if (!WriteBytes(folder + "setting.xml", settings, settingsSize)) return false;
  for (int part = 0; part < 4; ++part) {
    const auto [bytes, length] = piece(part == 3);
    const std::filesystem::path path(folder + names[part]);
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (!WriteBytes(path.string(), bytes, length)) return false;
  }
  return true;
}

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

void StartOffscreenApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Every broken picture makes the decoders warn; at thousands a second that is only noise.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static int argc = 1;
  static char name[] = "skinclock_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}
