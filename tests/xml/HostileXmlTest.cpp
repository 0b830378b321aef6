// A skin is a download from a stranger: no settings file may crash, hang or balloon the reader,
// and nothing outside the file may ever be read.

#include "xml/FileSizeCap.h"
#include "xml/XmlDocument.h"

#include "XmlTestFiles.h"
#include "XmlDocumentSeam.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

using xmltest::Fixture;
using xmltest::TempFile;

namespace {

// Generous: a hang, not a slow machine, is what this catches.
constexpr std::chrono::seconds PROMPTLY{5};

struct Outcome {
  bool loaded;
  std::wstring filename;
  std::chrono::steady_clock::duration took;
};

Outcome LoadAndRead(const std::wstring& path) {
  const auto start = std::chrono::steady_clock::now();
  XmlDocument document;
  Outcome outcome{document.Load(path), {}, {}};
  outcome.filename = document.SelectNode(L"/skin/dial/filename").GetText();
  document.GetDocumentElement().GetText();
  outcome.took = std::chrono::steady_clock::now() - start;
  return outcome;
}

class HostileFileTest : public ::testing::TestWithParam<const char*> {};

// Each declares a document type, so none loads on any engine; and none may hang, read a file or
// expand a bomb on the way to that.
TEST_P(HostileFileTest, IsRefusedPromptlyAndReadsNothingFromOutside) {
  const Outcome outcome = LoadAndRead(Fixture(GetParam()));
  EXPECT_LT(outcome.took, PROMPTLY);
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(outcome.filename.find(L"LEAKED"), std::wstring::npos);
  // An expanded bomb would be megabytes of "lol".
  EXPECT_LT(outcome.filename.size(), 4096u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileFileTest,
                         ::testing::Values("internal-entity.xml", "external-entity.xml",
                                           "external-dtd.xml", "billion-laughs.xml"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           std::string name = test.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// A document nested far deeper than any stack allows is refused on both platforms alike, before
// either engine reads it, and says why.
TEST(HostileXmlTest, DeepNestingIsRefusedAlikeBeforeTheEngines) {
  const TempFile file;
  {
    std::ofstream out(file.Path(), std::ios::binary);
    out << "<skin>";
    for (int i = 0; i < 100000; ++i) out << "<a>";
    out << "deep";
    for (int i = 0; i < 100000; ++i) out << "</a>";
    out << "</skin>";
  }
  ASSERT_LE(std::filesystem::file_size(file.Path()), xml::SETTINGS_FILE_SIZE_CAP);
  const Outcome outcome = LoadAndRead(file.Native());
  EXPECT_LT(outcome.took, PROMPTLY);
  EXPECT_TRUE(outcome.filename.empty());
  XmlDocument document;
  EXPECT_FALSE(document.Load(file.Native()));
  EXPECT_EQ(document.LoadFault(), XmlLoadFault::NOT_WELL_FORMED);
  EXPECT_NE(document.LoadError().reason.find(L"nested more than 64 deep"), std::wstring::npos);
  EXPECT_TRUE(document.GetDocumentElement().IsEmpty());
  EXPECT_TRUE(document.SelectNode(L"//a").IsEmpty());
}

// A well-formed skin padded with a comment to exactly size bytes.
void WriteSkinOfSize(const std::filesystem::path& path, std::uintmax_t size) {
  const std::string head = "<skin><dial><filename>dial.png</filename></dial><!--";
  const std::string tail = "--></skin>";
  std::ofstream out(path, std::ios::binary);
  out << head << std::string(size - head.size() - tail.size(), 'x') << tail;
}

TEST(SizeCapTest, FileAtTheCapLoads) {
  const TempFile file;
  WriteSkinOfSize(file.Path(), xml::SETTINGS_FILE_SIZE_CAP);
  XmlDocument document;
  EXPECT_TRUE(document.Load(file.Native()));
  EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), L"dial.png");
}

TEST(SizeCapTest, LargerFileIsRefusedAndChangesNothing) {
  const TempFile file;
  WriteSkinOfSize(file.Path(), xml::SETTINGS_FILE_SIZE_CAP + 1);
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  EXPECT_FALSE(document.Load(file.Native()));
  // Refused before an engine sees it, like a file that isn't there.
  EXPECT_EQ(XmlDocumentSeam::Path(document), Fixture("good.xml"));
  EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), L"dial.png");
}

TEST(SizeCapTest, TensOfMegabytesAreRefusedPromptly) {
  const TempFile file;
  WriteSkinOfSize(file.Path(), 40u * 1024 * 1024);
  const Outcome outcome = LoadAndRead(file.Native());
  EXPECT_FALSE(outcome.loaded);
  EXPECT_LT(outcome.took, PROMPTLY);
}

}  // namespace
