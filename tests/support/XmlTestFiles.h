#pragma once
// Where the settings reader's tests find and write their files, as absolute native paths (MSXML
// wants a drive letter under wine).

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <type_traits>

namespace xmltest {

// UTF-8 to the platform's wide text; std::filesystem can't do it in the "C" locale on Linux.
inline std::wstring Widen(const std::string& utf8) {
  std::wstring wide;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    if (sizeof(wchar_t) == 2 && code >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(code);
    }
  }
  return wide;
}

inline std::wstring NativePath(const std::filesystem::path& path) {
  const std::filesystem::path full = std::filesystem::absolute(path).make_preferred();
  if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>) {
    return full.wstring();
  } else {
    return Widen(full.string());
  }
}

inline std::wstring Fixture(const char* name) {
  return NativePath(std::filesystem::path(SKINCLOCK_TEST_DATA) / "xml" / name);
}

// A file of the test's own in the temp folder, named after the running test and its suite
// (ctest runs tests side by side, and rows of one test in several suites share their names),
// removed when the test ends.
class TempFile {
 public:
  explicit TempFile(const char* suffix = ".xml") {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / ("skinclock-xml-" + name + suffix);
  }
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::wstring Native() const { return NativePath(path_); }
  // Replaces the file's bytes.
  void Write(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace xmltest
