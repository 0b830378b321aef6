// Every XML file of the test corpora through Load and the twelve lookups of a skin: each ends
// in a verdict, promptly, on both engines. The verdicts go to the output for comparison.

#include "xml/XmlDocument.h"

#include "XmlTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

const wchar_t* const SKIN_LOOKUPS[] = {
    L"/skin/dial/filename",         L"/skin/dial/centerX",         L"/skin/dial/centerY",
    L"/skin/hourNeedle/filename",   L"/skin/hourNeedle/centerX",   L"/skin/hourNeedle/centerY",
    L"/skin/minuteNeedle/filename", L"/skin/minuteNeedle/centerX", L"/skin/minuteNeedle/centerY",
    L"/skin/secondNeedle/filename", L"/skin/secondNeedle/centerX", L"/skin/secondNeedle/centerY"};

std::vector<std::filesystem::path> CorpusFiles(const char* corpus) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  const std::filesystem::path root = std::filesystem::path(SKINCLOCK_CORPORA) / corpus;
  for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".xml") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class CorpusTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusTest, EveryFileEndsInAVerdictPromptly) {
  const std::vector<std::filesystem::path> files = CorpusFiles(GetParam());
  ASSERT_FALSE(files.empty()) << "no corpus at " << SKINCLOCK_CORPORA;
  int loaded = 0;
  for (const std::filesystem::path& file : files) {
    const auto start = std::chrono::steady_clock::now();
    XmlDocument document;
    const bool ok = document.Load(xmltest::NativePath(file));
    for (const wchar_t* lookup : SKIN_LOOKUPS) {
      XmlNode node = document.SelectNode(lookup);
      node.GetText();
      node.ReadInt();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << file;
    loaded += ok;
    std::printf("CORPUS %d %5lld ms %s\n", ok,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                file.lexically_relative(SKINCLOCK_CORPORA).generic_u8string().c_str());
  }
  std::printf("CORPUS %s: %d of %zu loaded\n", GetParam(), loaded, files.size());
}

INSTANTIATE_TEST_SUITE_P(Corpora, CorpusTest,
                         ::testing::Values("libxml2-errors", "pugixml-data"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           return std::string(test.param[0] == 'l' ? "libxml2" : "pugixml");
                         });

// The controls of the entity attacks are plain well-formed documents: both engines load them.
TEST(CorpusTest, WellFormedControlsLoad) {
  int controls = 0;
  for (const std::filesystem::path& file : CorpusFiles("libxml2-errors")) {
    const std::string name = file.filename().string();
    if (name.rfind("good", 0) != 0) continue;
    ++controls;
    XmlDocument document;
    EXPECT_TRUE(document.Load(xmltest::NativePath(file))) << file;
  }
  EXPECT_GT(controls, 0);
}

}  // namespace
