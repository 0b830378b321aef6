// Every XML file of the test corpora through Load and the twelve lookups of a skin: each ends
// promptly in the verdict corpus-verdicts.txt records for this platform's engine.

#include "xml/XmlDocument.h"

#include "XmlTestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr int ENGINE_COLUMN = 0;
#else
constexpr int ENGINE_COLUMN = 1;
#endif

const wchar_t* const SKIN_LOOKUPS[] = {
    L"/skin/dial/filename",         L"/skin/dial/centerX",         L"/skin/dial/centerY",
    L"/skin/hourNeedle/filename",   L"/skin/hourNeedle/centerX",   L"/skin/hourNeedle/centerY",
    L"/skin/minuteNeedle/filename", L"/skin/minuteNeedle/centerX", L"/skin/minuteNeedle/centerY",
    L"/skin/secondNeedle/filename", L"/skin/secondNeedle/centerX", L"/skin/secondNeedle/centerY"};

// Corpus-relative path (as in the table, '/' between steps) to whether this engine loads it.
std::map<std::string, bool> RecordedVerdicts() {
  std::map<std::string, bool> verdicts;
  std::ifstream table(SKINCLOCK_XML_VERDICTS);
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int loads[2] = {-1, -1};
    std::string file;
    fields >> loads[0] >> loads[1] >> file;
    verdicts[file] = loads[ENGINE_COLUMN] == 1;
  }
  return verdicts;
}

// The XML files of the two XML corpora, by the same corpus-relative name.
std::map<std::string, fs::path> CorpusFiles() {
  std::map<std::string, fs::path> files;
  const fs::path root(SKINCLOCK_CORPORA);
  for (const char* corpus : {"libxml2-errors", "pugixml-data"}) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root / corpus, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file() && it->path().extension() == ".xml")
        files[it->path().lexically_relative(root).generic_u8string()] = it->path();
    }
  }
  return files;
}

TEST(XmlCorpus, EveryFileEndsPromptlyInItsRecordedVerdict) {
  const std::map<std::string, bool> recorded = RecordedVerdicts();
  const std::map<std::string, fs::path> files = CorpusFiles();
  ASSERT_GT(recorded.size(), 90u) << "no verdicts at " << SKINCLOCK_XML_VERDICTS;
  ASSERT_GT(files.size(), 90u) << "no corpus at " << SKINCLOCK_CORPORA;
  for (const auto& [name, file] : files) {
    const auto start = std::chrono::steady_clock::now();
    XmlDocument document;
    const bool loaded = document.Load(xmltest::NativePath(file));
    for (const wchar_t* lookup : SKIN_LOOKUPS) {
      XmlNode node = document.SelectNode(lookup);
      node.GetText();
      node.ReadInt();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << name;
    const auto verdict = recorded.find(name);
    if (verdict == recorded.end()) {
      ADD_FAILURE() << "no verdict recorded for " << name << " (this engine: " << loaded << ")";
    } else {
      EXPECT_EQ(loaded, verdict->second) << name;
    }
  }
  for (const auto& [name, loads] : recorded) {
    EXPECT_EQ(files.count(name), 1u) << "a verdict for a file the corpora lack: " << name;
  }
}

// The controls of the entity attacks are well formed, with entities of modest size: what refuses
// them on both engines is their document type declaration, not their form or a limit.
TEST(XmlCorpus, EntityControlsAreRefusedForTheirDeclaration) {
  int controls = 0;
  for (const auto& [name, file] : CorpusFiles()) {
    if (file.filename().string().rfind("good", 0) != 0) continue;
    ++controls;
    XmlDocument document;
    EXPECT_FALSE(document.Load(xmltest::NativePath(file))) << name;
    EXPECT_EQ(document.LoadFault(), XmlLoadFault::DOCUMENT_TYPE) << name;
  }
  EXPECT_GT(controls, 0);
}

}  // namespace
