/*
 * Gives a fuzz target a folder named after its process id, writes bytes into files and starts Qt
 * without a display. Made holds the folder's path once it exists, so later calls return it
 * whatever parent they pass. The exit handler removes that folder.
 */
#include "FuzzFiles.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
