// The settings reader as the skin loader sees it, on either engine.

#include "xml/XmlDocument.h"

#include "XmlTestFiles.h"
#include "XmlDocumentSeam.h"
#include "XmlNodeSeam.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>

using xmltest::Fixture;

namespace {

// Keeps one char for each wchar_t and drops the high bits, so the result is not UTF-8: a no-break
// space comes out as the single byte 0xA0, which is what the space tables below expect. Characters
// above 0xFF would be mangled, so expected texts that go through here must stay below that.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// One file and the fault its load must report. NONE doubles as "must load", so success needs no
// field of its own.
struct LoadCase {
  const char* file;
  XmlLoadFault fault;
};

class LoadTest : public ::testing::TestWithParam<LoadCase> {};

// The return value, the recorded fault and the presence of a root element have to agree. A load
// that reports a fault but leaves a root behind, or the other way round, fails here.
TEST_P(LoadTest, LoadsOnlyExistingWellFormedFilesWithoutADocumentType) {
  const bool loads = GetParam().fault == XmlLoadFault::NONE;
  XmlDocument document;
  EXPECT_EQ(document.Load(Fixture(GetParam().file)), loads);
  EXPECT_EQ(document.LoadFault(), GetParam().fault);
  EXPECT_EQ(document.GetDocumentElement().IsEmpty(), !loads);
}

// The last argument turns each file name into a test name. GoogleTest accepts only letters, digits
// and underscores there, and the names must be unique and not empty.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadTest,
    ::testing::Values(LoadCase{"good.xml", XmlLoadFault::NONE},
                      LoadCase{"missing.xml", XmlLoadFault::FILE_NOT_READ},
                      LoadCase{"malformed.xml", XmlLoadFault::NOT_WELL_FORMED},
                      LoadCase{"notxml.xml", XmlLoadFault::NOT_WELL_FORMED},
                      LoadCase{"empty.xml", XmlLoadFault::NOT_WELL_FORMED},
                      LoadCase{"namespaced.xml", XmlLoadFault::NONE},
                      LoadCase{"utf16-bom.xml", XmlLoadFault::NONE},
                      LoadCase{"latin1.xml", XmlLoadFault::NONE},
                      LoadCase{"internal-entity.xml", XmlLoadFault::DOCUMENT_TYPE},
                      LoadCase{"external-dtd.xml", XmlLoadFault::DOCUMENT_TYPE},
                      LoadCase{"", XmlLoadFault::FILE_NOT_READ}),
    [](const ::testing::TestParamInfo<LoadCase>& test) {
      std::string name = test.param.file;
      // The empty path is a case of its own and would otherwise give an empty, invalid test name.
      if (name.empty()) return std::string("EmptyPath");
      for (char& c : name) {
        // "utf16-bom.xml" becomes "utf16_bom_xml". The cast matters because isalnum is undefined
        // for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Pins the refusal alone; which fault a folder reports is left open, since engines may differ on
// it.
TEST(XmlDocumentTest, FolderDoesNotLoad) {
  XmlDocument document;
  EXPECT_FALSE(document.Load(xmltest::NativePath(SKINCLOCK_TEST_DATA)));
}

// On a document that has loaded nothing, a missing file leaves everything at its start values: no
// path, version 0, and lookups that return an empty handle.
TEST(XmlDocumentTest, MissingFileCreatesNoEngineDocument) {
  XmlDocument document;
  EXPECT_FALSE(document.Load(Fixture("missing.xml")));
  EXPECT_TRUE(XmlDocumentSeam::Path(document).empty());
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), 0);
  EXPECT_TRUE(document.SelectNode(L"/skin").IsEmpty());
}

// Unlike a missing file, a file that exists but does not parse replaces the path, so a recorded
// path is no proof that a document is loaded.
TEST(XmlDocumentTest, FailedParseStillRecordsThePath) {
  XmlDocument document;
  EXPECT_FALSE(document.Load(Fixture("malformed.xml")));
  EXPECT_EQ(XmlDocumentSeam::Path(document), Fixture("malformed.xml"));
}

// For a path that finds nothing, text is the empty string, because GetText on an empty handle
// returns that.
struct LookupCase {
  const wchar_t* expression;
  bool found;
  const wchar_t* text;
};

// One document serves every case and is loaded once for the suite. The cases must therefore only
// read: a ReadInt on an empty element or a SetText here would change what later cases see.
class LookupTest : public ::testing::TestWithParam<LookupCase> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(document_.Load(Fixture("good.xml"))); }
  static XmlDocument document_;
};
XmlDocument LookupTest::document_;

// Checks presence apart from text, because an absent node and a node with no content both read as
// empty text.
TEST_P(LookupTest, FindsTheNodeAndItsText) {
  const LookupCase& c = GetParam();
  XmlNode node = document_.SelectNode(c.expression);
  EXPECT_EQ(!node.IsEmpty(), c.found) << Narrow(c.expression);
  EXPECT_EQ(node.GetText(), c.text) << Narrow(c.expression);
}

// The dial has both child elements and attributes called filename and centerX with different
// values, so a lookup that mixes up the two shows in the text: centerX is 120 as an element and 77
// as an attribute. Expressions that are malformed, empty or not a node set must give an empty
// handle like any other miss, without raising.
INSTANTIATE_TEST_SUITE_P(
    GoodSkin, LookupTest,
    ::testing::Values(LookupCase{L"/skin/dial/filename", true, L"dial.png"},
                      LookupCase{L"dial/filename", true,
                                 L"dial.png"},  // relative to the root element
                      LookupCase{L"/skin/dial/@filename", true, L"attribute.png"},
                      LookupCase{L"/skin/dial/centerX", true, L"120"},
                      LookupCase{L"/skin/dial/@centerX", true, L"77"},
                      LookupCase{L"/skin/dial/centerX/text()", true, L"120"},
                      LookupCase{L"/skin/ints/*[2]", true, L"+7"},
                      LookupCase{L"//filename", true, L"dial.png"},
                      LookupCase{L"/skin/dial/absent", false, L""},
                      LookupCase{L"/skin/absent/filename", false, L""},
                      LookupCase{L"/Skin/dial/filename", false, L""},  // names are case sensitive
                      LookupCase{L"/skin/dial/@absent", false, L""},
                      LookupCase{L"/skin/dial[", false, L""},  // syntax error
                      LookupCase{L"/skin/dial/filename)", false, L""}, LookupCase{L"", false, L""},
                      LookupCase{L"1 + 1", false, L""},     // not a node set
                      LookupCase{L"p:skin", false, L""}));  // no prefix is ever declared

// The text after the read is listed as well as the number, because ReadInt can write: an element
// with empty text is given "0".
struct ReadIntCase {
  const wchar_t* expression;
  std::int32_t value;
  const wchar_t* textAfter;
};

class ReadIntTest : public ::testing::TestWithParam<ReadIntCase> {};

// Loads a document for each case, unlike the lookup tests, since a write by ReadInt would
// otherwise leak into the next case.
TEST_P(ReadIntTest, ReadsAsWtoiAndFillsEmptyText) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  XmlNode node = document.SelectNode(GetParam().expression);
  // An empty handle also reads as 0, so without this stop a mistyped path could pass the value
  // check of the cases that expect 0.
  ASSERT_FALSE(node.IsEmpty());
  EXPECT_EQ(node.ReadInt(), GetParam().value);
  EXPECT_EQ(node.GetText(), GetParam().textAfter);
  // The write lands in the document, so a fresh lookup sees it too.
  EXPECT_EQ(document.SelectNode(GetParam().expression).GetText(), GetParam().textAfter);
}

// Digits are read up to the first character that does not fit: "3.9" gives 3, "42px" gives 42 and
// "0x1F" gives 0, with the text left alone. Being unreadable is not enough for a write: "abc"
// stays, and so do the three blanks of blankCdata, while the empty elements become "0". Numbers
// out of range stop at the nearest 32-bit limit instead of wrapping. The minimum is written as
// -2147483647 - 1 because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadIntTest,
    ::testing::Values(
        ReadIntCase{L"/skin/dial/centerX", 120, L"120"},
        ReadIntCase{L"/skin/dial/@centerX", 77, L"77"},
        ReadIntCase{L"/skin/ints/minus", -15, L"-15"}, ReadIntCase{L"/skin/ints/plus", 7, L"+7"},
        ReadIntCase{L"/skin/ints/suffix", 42, L"42px"},
        ReadIntCase{L"/skin/ints/fraction", 3, L"3.9"}, ReadIntCase{L"/skin/ints/hex", 0, L"0x1F"},
        ReadIntCase{L"/skin/ints/word", 0, L"abc"}, ReadIntCase{L"/skin/ints/empty", 0, L"0"},
        ReadIntCase{L"/skin/ints/selfClosed", 0, L"0"}, ReadIntCase{L"/skin/ints/blank", 0, L"0"},
        ReadIntCase{L"/skin/ints/blankCdata", 0, L"   "},
        ReadIntCase{L"/skin/ints/max", 2147483647, L"2147483647"},
        ReadIntCase{L"/skin/ints/overMax", 2147483647, L"2147483648"},
        ReadIntCase{L"/skin/ints/farOverMax", 2147483647, L"99999999999999999999999"},
        ReadIntCase{L"/skin/ints/min", -2147483647 - 1, L"-2147483648"},
        ReadIntCase{L"/skin/ints/underMin", -2147483647 - 1, L"-2147483649"},
        ReadIntCase{L"/skin/ints/farUnderMin", -2147483647 - 1, L"-99999999999999999999999"}));

// White space in text as the Windows engine gives it with preserveWhiteSpace off (found under
// wine); the Linux engine must read a skin the same.
struct SpaceCase {
  // The whole source of the file, written byte for byte.
  const char* document;
  const char* expression;
  // Compared after Narrow, so it holds one byte per character, whereas the document above is
  // UTF-8.
  const char* text;
};

class SpacesTest : public ::testing::TestWithParam<SpaceCase> {};

// Writes the case to a temporary file, loads it and compares the text of one node. The stream sits
// in a block of its own so that it is flushed and closed before Load opens the same file.
TEST_P(SpacesTest, TextMatchesTheWindowsEngine) {
  const xmltest::TempFile file;
  {
    // Binary mode keeps "\n" from becoming "\r\n" on Windows; the cases depend on exact white
    // space.
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out << GetParam().document;
  }
  XmlDocument document;
  ASSERT_TRUE(document.Load(file.Native())) << GetParam().document;
  const std::string expression = GetParam().expression;
  // Widening char by char is enough because the expressions are plain ASCII.
  const XmlNode node = document.SelectNode(std::wstring(expression.begin(), expression.end()));
  EXPECT_EQ(Narrow(node.GetText()), GetParam().text) << GetParam().document;
}

// Grouped by the rule of the Windows engine each group pins; the Linux reader names the group
// beside the code that follows the rule.
INSTANTIATE_TEST_SUITE_P(TrimmedEnds, SpacesTest,
                         ::testing::Values(SpaceCase{"<r>  121  </r>", "/r", "121"},
                                           SpaceCase{"<r>\n  dial.png\n</r>", "/r", "dial.png"},
                                           SpaceCase{"<r>a  b\tc</r>", "/r", "a  b\tc"},
                                           SpaceCase{"<r>a\n\nb</r>", "/r", "a\n\nb"},
                                           SpaceCase{"<r>\t\r\n</r>", "/r", ""},
                                           SpaceCase{"<r>a&#32;</r>", "/r", "a"},
                                           SpaceCase{"<r>&#32;&#32;</r>", "/r", ""},
                                           // A no-break space is not white space.
                                           SpaceCase{"<r>a\xc2\xa0</r>", "/r", "a\xa0"},
                                           SpaceCase{"<r>  <a>  x  </a>  </r>", "/r", "x"}));

// White space alone between two elements counts as one space, whatever its length or kind, while
// spaces inside a text piece are kept and only the ends of the whole result are trimmed. In the
// first case the break between f and x gives one space; before 121 stand three, one for the break
// and two from inside y; the two after 121 fall to the trim at the end. Elements that merely touch
// add nothing, hence "xy".
INSTANTIATE_TEST_SUITE_P(
    SpaceBetweenPieces, SpacesTest,
    ::testing::Values(
        SpaceCase{"<d>\n <f>dial.png</f>\n <x>120</x>\n <y>  121  </y>\n</d>", "/d",
                  "dial.png 120   121"},
        SpaceCase{"<r> one <b> two </b> three </r>", "/r", "one  two  three"},
        SpaceCase{"<r><a>x</a><a>y</a></r>", "/r", "xy"},
        SpaceCase{"<r><a>x</a> <a>y</a></r>", "/r", "x y"},
        SpaceCase{"<r><a>x</a>\t<a>y</a></r>", "/r", "x y"},
        SpaceCase{"<r><a>x </a> <a>y</a></r>", "/r", "x  y"},
        SpaceCase{"<r><a> x </a><a> y </a></r>", "/r", "x  y"},
        SpaceCase{"<r>x<b/>y</r>", "/r", "xy"}, SpaceCase{"<r>x<a/> <a/>y</r>", "/r", "x y"},
        SpaceCase{"<r>x<a> </a>y</r>", "/r", "x y"}, SpaceCase{"<r><a> </a>x</r>", "/r", "x"},
        SpaceCase{"<r>x<a> </a></r>", "/r", "x"}, SpaceCase{"<r>x <a>y</a></r>", "/r", "x y"},
        SpaceCase{"<r><a>x</a> y</r>", "/r", "x y"}, SpaceCase{"<r>x<a>y</a> </r>", "/r", "xy"},
        SpaceCase{"<r> <a/> </r>", "/r", ""}, SpaceCase{"<r><a/> <a/>x</r>", "/r", "x"}));

// Dropped white space that opens an element never joins it to the text before it.
INSTANTIATE_TEST_SUITE_P(OpeningSpace, SpacesTest,
                         ::testing::Values(SpaceCase{"<r>a<i> <b>x</b></i></r>", "/r", "ax"},
                                           SpaceCase{"<r>a<i><b>x</b> </i>y</r>", "/r", "ax y"},
                                           SpaceCase{"<r><i>a</i> <i> <b>x</b></i></r>", "/r",
                                                     "a x"}));

// A comment or instruction adds neither text nor a separator, but it does split the text around
// it. In the second case the space on each side survives, giving two.
INSTANTIATE_TEST_SUITE_P(CommentsAndInstructions, SpacesTest,
                         ::testing::Values(SpaceCase{"<r>x<!--c-->y</r>", "/r", "xy"},
                                           SpaceCase{"<r>x <!--c--> y</r>", "/r", "x  y"},
                                           SpaceCase{"<r>x<?pi d?>y</r>", "/r", "xy"}));

// CDATA content is never trimmed, so " c " keeps its blanks while those around the section go.
// Even an empty section shields what follows it: in the third case the blanks before it are
// dropped and the two after it stay. Blanks between two sections vanish ("ab"), but between a
// section and an element they leave one space ("a b"). In the last case one space comes from the
// section and one from the gap between the elements.
INSTANTIATE_TEST_SUITE_P(
    Cdata, SpacesTest,
    ::testing::Values(SpaceCase{"<r> <![CDATA[ c ]]> </r>", "/r", " c "},
                      SpaceCase{"<r>a <![CDATA[]]> b</r>", "/r", "a  b"},
                      SpaceCase{"<r>  <![CDATA[]]>  x</r>", "/r", "  x"},
                      SpaceCase{"<r><![CDATA[a]]> b</r>", "/r", "a b"},
                      SpaceCase{"<r>a <![CDATA[b]]></r>", "/r", "a b"},
                      SpaceCase{"<r><![CDATA[a]]> <![CDATA[b]]></r>", "/r", "ab"},
                      SpaceCase{"<r><![CDATA[a]]> <a>b</a></r>", "/r", "a b"},
                      SpaceCase{"<r><a>b</a> <![CDATA[a]]></r>", "/r", "b a"},
                      SpaceCase{"<r><a>x</a><![CDATA[ ]]><a>y</a></r>", "/r", "x y"},
                      SpaceCase{"<r><a><![CDATA[ ]]></a> <a>y</a></r>", "/r", "  y"}));

// The attribute on the element being read decides whether its ends are trimmed: with it on r, " x
// " stays whole, but with it on the inner b, reading r still trims to "x". An inner "default"
// switches the dropping of blanks back on. In the last case the preserved blank is itself the
// first node, so the result is empty text and not the "q" of the element after it.
INSTANTIATE_TEST_SUITE_P(
    PreservedSpace, SpacesTest,
    ::testing::Values(SpaceCase{"<r xml:space=\"preserve\"> x </r>", "/r", " x "},
                      SpaceCase{"<r xml:space=\"preserve\"><a>x</a> <a>y</a> </r>", "/r", "x y "},
                      SpaceCase{
                          "<r xml:space=\"preserve\"><b xml:space=\"default\"> <a>x</a> </b></r>",
                          "/r", "x"},
                      SpaceCase{"<r><b xml:space=\"preserve\"> x </b></r>", "/r", "x"},
                      SpaceCase{"<r xml:space=\"preserve\"> <a>q</a>x</r>", "/r/node()[1]", ""}));

// Attribute values keep their blanks, unlike element text. With two text nodes under r, the lookup
// yields the first, trimmed by itself to "v".
INSTANTIATE_TEST_SUITE_P(NodesAndAttributes, SpacesTest,
                         ::testing::Values(SpaceCase{"<r> <a>q</a>x</r>", "/r/node()[1]",
                                                     "q"},  // dropped: no node
                                           SpaceCase{"<r a=\"  v  \"/>", "/r/@a", "  v  "},
                                           SpaceCase{"<r>  v  </r>", "/r/text()", "v"},
                                           SpaceCase{"<r>  v  <a/>  w  </r>", "/r/text()", "v"}));

// What a load left behind, copied out because the document itself ends with LoadText.
struct TextLoad {
  bool loaded;
  XmlLoadFault fault;
  bool rootFound;
};

// The text loaded from a file of the test's own.
TextLoad LoadText(const char* text) {
  const xmltest::TempFile file;
  {
    // Binary again, so that the deliberately odd bytes in the cases reach the parser unchanged.
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  // A new document each time, so a root that is found can come from no earlier load.
  XmlDocument document;
  const bool loaded = document.Load(file.Native());
  return {loaded, document.LoadFault(), !document.GetDocumentElement().IsEmpty()};
}

// Faults a lenient parser lets through; the Windows engine refuses each, and so must Linux.
class NotWellFormedTest : public ::testing::TestWithParam<const char*> {};

// A refusal must leave no partial tree, so the root is checked as well as the result and the
// fault.
TEST_P(NotWellFormedTest, DoesNotLoad) {
  const TextLoad load = LoadText(GetParam());
  EXPECT_FALSE(load.loaded) << GetParam();
  EXPECT_EQ(load.fault, XmlLoadFault::NOT_WELL_FORMED) << GetParam();
  EXPECT_FALSE(load.rootFound) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(DuplicateAttribute, NotWellFormedTest,
                         ::testing::Values("<skin a=\"1\" a=\"2\"/>"));
// After the root element XML allows only comments, instructions and white space: not text, a
// second root or a CDATA section.
INSTANTIATE_TEST_SUITE_P(ContentBesideTheRoot, NotWellFormedTest,
                         ::testing::Values("<skin/>text", "<skin/><skin/>",
                                           "<skin/><![CDATA[x]]>"));
// Control characters such as 0x01, 0x0B and 0x0E are outside the XML 1.0 character set wherever
// they stand: in text, in an attribute or in a comment. Writing one as a reference does not make
// it legal, and 0x110000 lies one past the last Unicode code point, 0x10FFFF.
INSTANTIATE_TEST_SUITE_P(ForbiddenCharacters, NotWellFormedTest,
                         ::testing::Values("<skin>\x01</skin>", "<skin a=\"\x0b\"/>",
                                           "<!--\x0e--><skin/>", "<skin>&#1;</skin>",
                                           "<skin>&#x110000;</skin>"));
// A reference without digits, a bare ampersand and a reference without its semicolon.
INSTANTIATE_TEST_SUITE_P(BadReferences, NotWellFormedTest,
                         ::testing::Values("<skin>&#;</skin>", "<skin>a & b</skin>",
                                           "<skin>&amp</skin>"));
// 0xE1 opens a three-byte UTF-8 sequence, but "r" is no continuation byte. With no encoding
// declared, the file is read as UTF-8, so this is an error and not a Latin-1 letter.
INSTANTIATE_TEST_SUITE_P(BadUtf8, NotWellFormedTest, ::testing::Values("<skin>\xe1r</skin>"));
// A double hyphen may not appear inside a comment, which also rules out a comment closed by three
// hyphens.
INSTANTIATE_TEST_SUITE_P(Comments, NotWellFormedTest,
                         ::testing::Values("<skin><!-- dial -- hour --></skin>",
                                           "<!-- ends in a dash ---><skin/>"));
// The XML declaration is legal only as the very first thing in the file; even one line break
// before it is an error.
INSTANTIATE_TEST_SUITE_P(Declaration, NotWellFormedTest,
                         ::testing::Values("\n<?xml version=\"1.0\"?><skin/>",
                                           "<!-- first --><?xml version=\"1.0\"?><skin/>"));
// An encoding may be refused for its name alone, as in the first three, even where a general
// converter would know it. The other two contradict their own declaration: bytes above 0x7F in
// US-ASCII, and UTF-16 claimed by a file written in single bytes.
INSTANTIATE_TEST_SUITE_P(
    Encodings, NotWellFormedTest,
    ::testing::Values("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><skin/>",
                      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><skin/>",
                      "<?xml version=\"1.0\" encoding=\"latin1\"?><skin>caf\xe9</skin>",
                      "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><skin>caf\xc3\xa9</skin>",
                      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><skin/>"));

// Refused whatever the declaration holds, so that no engine's reading of it (an entity expanded on
// one, left as written on another) decides what a skin says.
class DocumentTypeTest : public ::testing::TestWithParam<const char*> {};

// These documents are well formed, so they get a fault of their own, which lets a caller tell a
// refused declaration from broken XML.
TEST_P(DocumentTypeTest, RefusesTheDocument) {
  const TextLoad load = LoadText(GetParam());
  EXPECT_FALSE(load.loaded) << GetParam();
  EXPECT_EQ(load.fault, XmlLoadFault::DOCUMENT_TYPE) << GetParam();
  EXPECT_FALSE(load.rootFound) << GetParam();
}

// Covers a bare declaration, one that comes after an XML declaration and a comment, one that
// supplies a default attribute the skin never wrote, and both forms that name an external file.
// The first shows that the declaration is enough, even when nothing in the skin depends on it.
INSTANTIATE_TEST_SUITE_P(
    DocumentType, DocumentTypeTest,
    ::testing::Values(
        "<!DOCTYPE skin><skin><dial><centerX>100</centerX></dial></skin>",
        "<?xml version=\"1.0\"?>\n<!-- a skin -->\n<!DOCTYPE skin [\n  <!ENTITY c \"100\">\n]>\n"
        "<skin><dial><centerX>&c;</centerX></dial></skin>",
        "<!DOCTYPE skin [<!ATTLIST dial centerX CDATA \"7\">]><skin><dial/></skin>",
        "<!DOCTYPE skin SYSTEM \"skin.dtd\"><skin/>",
        "<!DOCTYPE skin PUBLIC \"-//skins//EN\" \"skin.dtd\"><skin/>"));

// Runs one document through refusal, success and a missing file, because the fault has to be set
// anew by each load, including back to NONE on success.
TEST(XmlDocumentTest, FaultIsTheLastLoads) {
  XmlDocument document;
  // NONE is also the state before any load, so it does not by itself mean that a document is
  // there.
  EXPECT_EQ(document.LoadFault(), XmlLoadFault::NONE);
  EXPECT_FALSE(document.Load(Fixture("internal-entity.xml")));
  EXPECT_EQ(document.LoadFault(), XmlLoadFault::DOCUMENT_TYPE);
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  EXPECT_EQ(document.LoadFault(), XmlLoadFault::NONE);
  // A missing file leaves the document loaded before, but says why this load failed.
  EXPECT_FALSE(document.Load(Fixture("missing.xml")));
  EXPECT_EQ(document.LoadFault(), XmlLoadFault::FILE_NOT_READ);
  // Fault and content can thus disagree: the fault speaks of the last attempt, the content of the
  // last document taken.
  EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), L"dial.png");
}

// The bytes 0x80 and 0x93 tell this encoding from Latin-1: they are the euro sign and a left
// double quotation mark here, but control characters there. 0xE9 is the same letter in both.
TEST(XmlDocumentTest, Windows1252IsDecoded) {
  const xmltest::TempFile file;
  {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"windows-1252\"?><skin>caf\xe9 \x80\x93</skin>";
  }
  XmlDocument document;
  ASSERT_TRUE(document.Load(file.Native()));
  EXPECT_EQ(document.GetDocumentElement().GetText(), L"caf\u00e9 \u20ac\u201c");
}

// Covers the five predefined entities and both decimal and hexadecimal references, in text and in
// an attribute.
TEST(XmlDocumentTest, ReferencesAreDecoded) {
  const xmltest::TempFile file;
  {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out << "<skin a=\"&lt;&#x41;&#10;\">&lt;&gt;&amp;&apos;&quot;&#65;&#x263A;</skin>";
  }
  XmlDocument document;
  ASSERT_TRUE(document.Load(file.Native()));
  EXPECT_EQ(document.GetDocumentElement().GetText(), L"<>&'\"A\u263A");
  // The path is relative to the root element. The line break survives because it was written as a
  // reference; a literal one in an attribute would be normalized to a space.
  EXPECT_EQ(document.SelectNode(L"@a").GetText(), L"<A\n");
}

// In XPath 1.0 a name without a prefix means "in no namespace", so a default namespace hides the
// elements from the usual paths although the load succeeds. The xmlns declaration is not an
// attribute to XPath, so it cannot be selected either.
TEST(XmlDocumentTest, DefaultNamespaceMakesPathsMiss) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("namespaced.xml")));
  EXPECT_TRUE(document.SelectNode(L"/skin/dial/filename").IsEmpty());
  EXPECT_TRUE(document.SelectNode(L"dial/filename").IsEmpty());
  EXPECT_TRUE(document.SelectNode(L"@xmlns").IsEmpty());
  // Names aside, the document is there.
  EXPECT_EQ(document.SelectNode(L"/*/*/*").GetText(), L"dial.png");
}

// Neither form of the name works: the bare one looks in no namespace, and the prefixed one uses a
// prefix that the expression has no declaration for. The wildcards reach the element, so the
// attribute checks fail on the attribute name alone.
TEST(XmlDocumentTest, PrefixedNamesNeverMatch) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("prefixed.xml")));
  EXPECT_TRUE(document.SelectNode(L"/skin").IsEmpty());
  EXPECT_TRUE(document.SelectNode(L"/s:skin").IsEmpty());
  EXPECT_TRUE(document.SelectNode(L"/*/*/@filename").IsEmpty());
  EXPECT_TRUE(document.SelectNode(L"/*/*/@x:filename").IsEmpty());
  // An unprefixed child of a prefixed element is in no namespace.
  EXPECT_EQ(document.SelectNode(L"/*/*/filename").GetText(), L"dial.png");
}

// The file's encoding must not show in the results: text arrives as the same wide characters, and
// numbers parse as they do from an 8-bit file.
TEST(XmlDocumentTest, EncodingsReadAsUnicode) {
  XmlDocument utf16;
  ASSERT_TRUE(utf16.Load(Fixture("utf16-bom.xml")));
  EXPECT_EQ(utf16.SelectNode(L"/skin/dial/filename").GetText(), L"d\u00efal.png");
  EXPECT_EQ(utf16.SelectNode(L"/skin/dial/centerX").ReadInt(), 120);
  XmlDocument latin1;
  ASSERT_TRUE(latin1.Load(Fixture("latin1.xml")));
  EXPECT_EQ(latin1.SelectNode(L"/skin/dial/filename").GetText(), L"caf\u00e9.png");
}

// A missing file is noticed before the current document is touched, so content, path and engine
// version stay as they were.
TEST(XmlDocumentTest, SecondLoadOfMissingFileKeepsTheFirst) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  // Compared with itself later, not with a fixed number, because the version depends on the engine
  // in use.
  const std::int32_t version = XmlDocumentSeam::EngineVersion(document);
  EXPECT_FALSE(document.Load(Fixture("missing.xml")));
  EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), L"dial.png");
  EXPECT_EQ(XmlDocumentSeam::Path(document), Fixture("good.xml"));
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), version);
}

// The counterpart of the missing file: once a file is there to parse, the old document is gone
// even if parsing fails. Code that wants to fall back on the earlier skin has to load into a
// second XmlDocument.
TEST(XmlDocumentTest, SecondLoadOfMalformedFileDiscardsTheFirst) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  EXPECT_FALSE(document.Load(Fixture("malformed.xml")));
  EXPECT_TRUE(document.SelectNode(L"/skin/dial/filename").IsEmpty());
  EXPECT_TRUE(document.GetDocumentElement().IsEmpty());
}

// Both files hold a dial filename, but with different values, so a result left over from the first
// load would show.
TEST(XmlDocumentTest, LoadAfterLoadReadsTheNewFile) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("latin1.xml")));
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), L"dial.png");
}

// Lookups need no check for a loaded document beforehand; they return an empty handle.
TEST(XmlDocumentTest, NeverLoadedDocumentFindsNothing) {
  XmlDocument document;
  EXPECT_TRUE(document.SelectNode(L"/skin/dial/filename").IsEmpty());
  EXPECT_TRUE(document.GetDocumentElement().IsEmpty());
  EXPECT_TRUE(XmlDocumentSeam::Path(document).empty());
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), 0);
}

TEST(XmlNodeTest, EmptyHandleFailsEveryRead) {
  XmlNode node;
  EXPECT_TRUE(node.IsEmpty());
  std::wstring out = L"kept";
  EXPECT_FALSE(node.QueryText(out));
  EXPECT_EQ(out, L"kept");
  EXPECT_FALSE(XmlNodeSeam::SetText(node, L"1"));
  EXPECT_EQ(node.GetText(), L"");
  EXPECT_EQ(node.ReadInt(), 0);
  EXPECT_TRUE(node.IsEmpty());
}

TEST(XmlNodeTest, AssignTakesItsOwnReference) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  XmlNode kept;
  {
    XmlNode result = document.SelectNode(L"/skin/dial/filename");
    kept.Assign(result);
    result = XmlNode();
    EXPECT_TRUE(result.IsEmpty());
  }
  EXPECT_EQ(kept.GetText(), L"dial.png");
  kept.Assign(document.SelectNode(L"/skin/absent"));
  EXPECT_TRUE(kept.IsEmpty());
}

// The source is guaranteed to be empty after a move, so it can still be asked and read like any
// other empty handle.
TEST(XmlNodeTest, MovedHandleLeavesTheSourceEmpty) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  XmlNode first = document.SelectNode(L"/skin/dial/filename");
  XmlNode second = std::move(first);
  EXPECT_TRUE(first.IsEmpty());  // NOLINT(bugprone-use-after-move): moved-from is specified
  EXPECT_EQ(second.GetText(), L"dial.png");
}

// A handle keeps its node alive by itself. The document first drops its tree through the malformed
// load and is then destroyed, and the text can still be read.
TEST(XmlNodeTest, NodeOutlivesItsDocument) {
  XmlNode node;
  {
    XmlDocument document;
    ASSERT_TRUE(document.Load(Fixture("good.xml")));
    node = document.SelectNode(L"/skin/dial/filename");
    EXPECT_FALSE(document.Load(Fixture("malformed.xml")));
  }
  EXPECT_EQ(node.GetText(), L"dial.png");
}

// Names as the file writes them, so that a skin author's tool can say what is there; the
// attributes an element has are found by position, as the tool lists them.
TEST(XmlNodeTest, NameIsAsWritten) {
  XmlDocument good;
  ASSERT_TRUE(good.Load(Fixture("good.xml")));
  EXPECT_EQ(good.SelectNode(L"/skin/*[1]").Name(), L"dial");
  EXPECT_EQ(good.SelectNode(L"/skin/*[2]").Name(), L"ints");
  EXPECT_EQ(good.SelectNode(L"/skin/dial/@*[1]").Name(), L"filename");
  EXPECT_EQ(good.SelectNode(L"/skin/dial/@*[2]").Name(), L"centerX");
  EXPECT_TRUE(good.SelectNode(L"/skin/dial/@*[3]").IsEmpty());
  EXPECT_EQ(XmlNode().Name(), L"");
  // Names that no path of the clock can match still read as written.
  XmlDocument namespaced;
  ASSERT_TRUE(namespaced.Load(Fixture("namespaced.xml")));
  EXPECT_EQ(namespaced.SelectNode(L"/*").Name(), L"skin");
  EXPECT_EQ(namespaced.SelectNode(L"/*/*").Name(), L"dial");
  XmlDocument prefixed;
  ASSERT_TRUE(prefixed.Load(Fixture("prefixed.xml")));
  EXPECT_EQ(prefixed.SelectNode(L"/*").Name(), L"s:skin");
  EXPECT_EQ(prefixed.SelectNode(L"/*/*/@*[1]").Name(), L"x:filename");
}

TEST(XmlNodeTest, SetTextReplacesTheWholeContent) {
  XmlDocument document;
  ASSERT_TRUE(document.Load(Fixture("good.xml")));
  XmlNode dial = document.SelectNode(L"/skin/dial");
  ASSERT_TRUE(XmlNodeSeam::SetText(dial, L"replaced"));
  EXPECT_EQ(dial.GetText(), L"replaced");
  EXPECT_TRUE(document.SelectNode(L"/skin/dial/filename").IsEmpty());
  XmlNode attribute = document.SelectNode(L"/skin/dial/@centerX");
  ASSERT_TRUE(XmlNodeSeam::SetText(attribute, L"-3"));
  EXPECT_EQ(attribute.ReadInt(), -3);
}

}  // namespace
