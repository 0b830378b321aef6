// Where a settings file that is not well formed goes wrong, as each engine tells it: the same
// malformed files must point at the same line on Windows and on Linux, give or take one.

#include "xml/XmlDocument.h"

#include "XmlTestFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The text is a std::string because the UTF-16 case holds zero bytes, which would end a C string
// early.
struct MalformedCase {
  const char* name;
  std::string text;
  // The line of the mistake, from 1.
  int line;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so a
// failure shows the case's name and not its contents.
void PrintTo(const MalformedCase& malformed, std::ostream* out) { *out << malformed.name; }

// Puts the little-endian byte order mark first, then each character as its own byte followed by a
// zero: "<" becomes 3C 00. That is right for ASCII only.
std::string Utf16Le(const std::string& ascii) {
  std::string wide = "\xFF\xFE";
  for (char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

const char SKIN_HEAD[] = "<?xml version=\"1.0\"?>\n<skin>\n";

class LoadErrorTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(LoadErrorTest, PointsAtTheLineOfTheMistake) {
  const xmltest::TempFile file;
  file.Write(GetParam().text);
  XmlDocument document;
  // These two are assertions because the position checked below means something only after a
  // refusal for bad form.
  ASSERT_FALSE(document.Load(file.Native()));
  ASSERT_EQ(document.LoadFault(), XmlLoadFault::NOT_WELL_FORMED);
  const XmlLoadError error = document.LoadError();
  // Narrowed character by character, which is enough for a failure message.
  const std::string reason(error.reason.begin(), error.reason.end());
  // Engines differ on whether a fault belongs to the end of one line or the start of the next.
  EXPECT_GE(error.line, GetParam().line - 1) << reason;
  EXPECT_LE(error.line, GetParam().line) << reason;
  EXPECT_GE(error.column, 0) << reason;
  EXPECT_FALSE(error.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, LoadErrorTest,
    ::testing::Values(
        MalformedCase{"UnclosedElement",
                      std::string(SKIN_HEAD) +
                          "  <dial><filename>d.png</filename></dial>\n"
                          "  <hourNeedle><filename>h.png</filename></hourNeedle>\n"
                          "  <minuteNeedle><filename>m.png</filename>\n"
                          "  <secondNeedle><filename>s.png</filename></secondNeedle>\n"
                          "</skin>\n",
                      7},
        MalformedCase{"MisspeltEndTag",
                      std::string(SKIN_HEAD) + "  <dial>\n    <filename>d.png</fileName>\n"
                                               "  </dial>\n</skin>\n",
                      4},
        MalformedCase{"CutOff", std::string(SKIN_HEAD) + "  <dial>\n    <filename>d.png", 4},
        MalformedCase{"UnquotedAttribute",
                      std::string(SKIN_HEAD) + "  <dial centerX=100>\n  </dial>\n</skin>\n", 3},
        MalformedCase{"BareAmpersand",
                      std::string(SKIN_HEAD) + "  <dial>\n    <filename>a & b.png</filename>\n"
                                               "  </dial>\n</skin>\n",
                      4},
        MalformedCase{"LessThanInText",
                      std::string(SKIN_HEAD) + "  <dial>\n    <centerX>1 < 2</centerX>\n"
                                               "  </dial>\n</skin>\n",
                      4},
        MalformedCase{"DoubleHyphenInComment",
                      std::string(SKIN_HEAD) + "  <!-- dial -- hour -->\n</skin>\n", 3},
        MalformedCase{"UnclosedComment",
                      std::string(SKIN_HEAD) + "  <dial/>\n  <!-- never closed\n</skin>\n", 4},
        MalformedCase{"AttributeTwice",
                      std::string(SKIN_HEAD) + "\n  <dial a=\"1\" a=\"2\"/>\n</skin>\n", 4},
        MalformedCase{"SecondRoot", std::string(SKIN_HEAD) + "</skin>\n<skin>\n</skin>\n", 4},
        MalformedCase{"TextAfterTheRoot", std::string(SKIN_HEAD) + "</skin>\nleft over\n", 4},
        MalformedCase{"ForbiddenCharacter",
                      std::string(SKIN_HEAD) + "  <dial>\n    <filename>\x01.png</filename>\n"
                                               "  </dial>\n</skin>\n",
                      4},
        MalformedCase{"BytesNotUtf8",
                      std::string(SKIN_HEAD) + "  <dial>\n    <filename>caf\xe9.png</filename>\n"
                                               "  </dial>\n</skin>\n",
                      4},
        MalformedCase{"DeclarationNotFirst", "\n<?xml version=\"1.0\"?>\n<skin/>\n", 2},
        MalformedCase{"UnknownEncoding",
                      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<skin/>\n", 1},
        MalformedCase{"NoElement", "dial.png hour.png\n", 1},
        MalformedCase{"LinesEndInCrLf",
                      "<skin>\r\n  <dial>\r\n    <filename>d.png</filenam>\r\n  </dial>\r\n"
                      "</skin>\r\n",
                      3},
        MalformedCase{"Utf16", Utf16Le("<skin>\n  <dial>\n  </dail>\n</skin>\n"), 3}),
    [](const ::testing::TestParamInfo<MalformedCase>& test) { return test.param.name; });

// One document goes through all the loads in turn, so each step also shows that nothing is left
// over from the one before. The order matters: the missing file must follow the malformed one, or
// there would be no old error to clear.
TEST(LoadErrorTest, EmptyUnlessTheFileIsNotWellFormed) {
  XmlDocument document;
  EXPECT_TRUE(document.LoadError().reason.empty());
  ASSERT_FALSE(document.Load(xmltest::Fixture("malformed.xml")));
  EXPECT_FALSE(document.LoadError().reason.empty());
  // A missing file says nothing of the malformed one before it.
  ASSERT_FALSE(document.Load(xmltest::Fixture("missing.xml")));
  EXPECT_TRUE(document.LoadError().reason.empty());
  EXPECT_EQ(document.LoadError().line, 0);
  ASSERT_TRUE(document.Load(xmltest::Fixture("good.xml")));
  EXPECT_TRUE(document.LoadError().reason.empty());
  // This file is refused for its document type, not its form, so the load fails and yet the error
  // stays empty.
  ASSERT_FALSE(document.Load(xmltest::Fixture("internal-entity.xml")));
  EXPECT_TRUE(document.LoadError().reason.empty());
}

}  // namespace
