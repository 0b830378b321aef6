// A skin folder from the bytes (WriteSkin) judged as skinclock-skin judges it: every hint it
// gives where a skin is refused (the elements that are there instead, names Windows would find,
// the line and column where the XML goes wrong, a picture's format and bounds) and every warning
// where it loads. The pictures lie under names a little off the usual ones, as authors' do, so
// that the hints about them are reached.

#include "FuzzFiles.h"
#include "SkinVerdict.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartOffscreenApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder =
      ScratchFolder(std::filesystem::temp_directory_path().string()) + "Skin/";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  static const char* const PICTURES[4] = {"dial.png", "Hour.PNG", "img/minute.png", "second.png"};
  if (!WriteSkin(folder, data, size, PICTURES)) std::abort();

  const tool::SkinVerdict verdict = tool::JudgeSkin(Wide(folder));
  const std::wstring line = tool::VerdictLine(verdict);
  // One verdict: "ok" exactly when the clock's own reading passed, and warnings only then.
  const bool ok = line.rfind(L"ok: ", 0) == 0;
  if (ok != verdict.reading.check.Passed() || (!ok && line.rfind(L"refused: ", 0) != 0) ||
      (!ok && !verdict.warnings.empty())) {
    std::abort();
  }
  return 0;
}
