// What both platforms make of a settings file's encoding, declaration and size of markup: one
// verdict on both engines, the refused ones with where and why. Each row runs on the engine of
// the platform the suite runs on, so the suite natively and under wine together hold the two to it.

#include "xml/SettingsText.h"
#include "xml/XmlDocument.h"

#include "XmlTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xmltest::TempFile;

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A skin whose dial is named `dial`, with `more` inside <skin>.
std::string Skin(const std::string& more = "", const std::string& dial = "d.png") {
  return "<skin><dial><filename>" + dial + "</filename></dial>" + more + "</skin>";
}

std::string Declared(const std::string& attributes) { return "<?xml " + attributes + "?>"; }

std::string Utf16(const std::string& ascii, bool big) {
  std::string out;
  for (char c : ascii) out += big ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

std::string Nested(std::size_t depth) {
  return Repeated("<a>", depth - 1) + Repeated("</a>", depth - 1);
}

std::string Attributes(std::size_t count, const char* name) {
  std::string out = "<a";
  for (std::size_t i = 0; i < count; ++i)
    out += " " + std::string(name) + std::to_string(i) + "='1'";
  return out + "/>";
}

struct TextCase {
  const char* label;
  std::string bytes;
  // Empty when the file loads; else a part of the reason the refusal gives.
  std::wstring refusal;
  // When it loads: the dial's file name as read.
  std::wstring dial = L"d.png";
};

std::vector<TextCase> Cases() {
  const std::string latin1Dial("d\xE9.png");
  const std::string spaces(300, ' ');
  return {
      // The declaration is read to its end, wherever that is.
      {"EncodingAfterSpaces",
       Declared("version='1.0'" + spaces + "encoding='ISO-8859-1'") + Skin("", latin1Dial), L"",
       L"d\u00E9.png"},
      {"EbcdicAfterSpaces", Declared("version='1.0'" + spaces + "encoding='EBCDIC-CP-US'") + Skin(),
       L"the declared encoding ebcdic-cp-us is not one the clock reads"},
      {"LongEncodingName",
       Declared("version='1.0' encoding='" + std::string(300, 'A') + "'") + Skin(),
       L"is not one the clock reads"},
      {"OtherCodePage", Declared("version='1.0' encoding='ISO-8859-2'") + Skin(),
       L"iso-8859-2 is not one the clock reads"},
      {"EmptyEncodingName", Declared("version='1.0' encoding=''") + Skin(), L"encoding name"},
      {"Windows1252", Declared("version='1.0' encoding='windows-1252'") + Skin("", "d\x80.png"),
       L"", L"d\u20AC.png"},
      {"AsciiWithAHighByte", Declared("version='1.0' encoding='US-ASCII'") + Skin("", latin1Dial),
       L"a byte above 127 in a file declared US-ASCII"},
      // One version, and the declaration's own order.
      {"Version10", Declared("version=\"1.0\"") + Skin(), L""},
      {"Version11", Declared("version='1.1'") + Skin(), L"XML version 1.1"},
      {"Version90", Declared("version='9.0'") + Skin(), L"XML version 9.0"},
      {"NoVersion", Declared("encoding='UTF-8'") + Skin(), L"without its version"},
      {"EncodingBeforeVersion", Declared("encoding='UTF-8' version='1.0'") + Skin(),
       L"without its version"},
      {"StandaloneMaybe", Declared("version='1.0' standalone='maybe'") + Skin(),
       L"it is yes or no"},
      {"NoSpaceBetween", Declared("version='1.0'encoding='UTF-8'") + Skin(),
       L"declaration the clock does not read"},
      {"ReservedInstruction", Skin("<?XML x?>"), L"a processing instruction named XML"},
      {"StylesheetInstruction", "<?xml-stylesheet href='a'?>" + Skin(), L""},
      // A byte order mark and the declaration agree, or the file is refused.
      {"Utf8MarkUtf16Declared",
       "\xEF\xBB\xBF" + Declared("version='1.0' encoding='UTF-16'") + Skin(),
       L"a UTF-8 byte order mark, and the declaration says utf-16"},
      {"Utf8MarkLatin1Declared",
       "\xEF\xBB\xBF" + Declared("version='1.0' encoding='ISO-8859-1'") + Skin(),
       L"a UTF-8 byte order mark"},
      {"Utf8MarkUtf8Declared", "\xEF\xBB\xBF" + Declared("version='1.0' encoding='UTF-8'") + Skin(),
       L""},
      {"Utf16MarkUtf8Declared",
       "\xFF\xFE" + Utf16(Declared("version='1.0' encoding='UTF-8'") + Skin(), false),
       L"the file is in UTF-16, and the declaration says utf-8"},
      {"Utf16BigMarkNoDeclaration", "\xFE\xFF" + Utf16(Skin(), true), L""},
      {"Utf16WithoutMarkDeclared",
       Utf16(Declared("version='1.0' encoding='UTF-16'") + Skin(), false), L""},
      {"Utf16WithoutMarkOrDeclaration", Utf16(Skin(), false),
       L"neither a byte order mark nor a declaration"},
      {"Utf16DeclaredInUtf8", Declared("version='1.0' encoding='UTF-16'") + Skin(),
       L"the file is not in UTF-16"},
      {"Utf32", std::string("\xFF\xFE\0\0", 4) + std::string("<\0\0\0", 4), L"UTF-32"},
      // The bounds, at them and one past.
      {"DepthAtTheBound", Skin(Nested(xml::MAX_SETTINGS_DEPTH)), L""},
      {"DepthPastIt", Skin(Nested(xml::MAX_SETTINGS_DEPTH + 1)), L"nested more than 64 deep"},
      {"EmptyElementPastTheDepth", Skin(Repeated("<a>", 63) + "<b/>" + Repeated("</a>", 63)),
       L"nested more than 64 deep"},
      {"NameAtTheBound", Skin("<" + std::string(xml::MAX_SETTINGS_NAME, 'n') + "/>"), L""},
      {"ElementNamePastIt", Skin("<" + std::string(xml::MAX_SETTINGS_NAME + 1, 'n') + "/>"),
       L"a name of more than 1000 characters"},
      {"HugeElementName", Skin("<" + std::string(900000, 'n') + "/>"),
       L"a name of more than 1000 characters"},
      {"AttributeNamePastIt", Skin("<a " + std::string(1001, 'n') + "='1'/>"),
       L"a name of more than 1000 characters"},
      {"ReferenceNamePastIt", Skin("<a>&" + std::string(1001, 'e') + ";</a>"),
       L"a name of more than 1000 characters"},
      {"InstructionNamePastIt", Skin("<?" + std::string(1001, 'p') + " x?>"),
       L"a name of more than 1000 characters"},
      {"AttributesAtTheBound", Skin(Attributes(xml::MAX_SETTINGS_ATTRIBUTES, "a")), L""},
      {"AttributesPastIt", Skin(Attributes(xml::MAX_SETTINGS_ATTRIBUTES + 1, "a")),
       L"more than 1000 attributes"},
      {"AttributesAcrossElements", Skin(Repeated(Attributes(100, "a"), 11)),
       L"more than 1000 attributes"},
      {"NamespacesAtTheBound", Skin(Attributes(xml::MAX_SETTINGS_NAMESPACES, "xmlns:p")), L""},
      {"NamespacesPastIt", Skin(Attributes(xml::MAX_SETTINGS_NAMESPACES + 1, "xmlns:p")),
       L"more than 100 namespace declarations"},
      // Markup the bounds must not miscount: a '>' in a value, names in comments and sections.
      {"MarkupInValuesAndComments",
       Skin("<a b='x>y' c=\"&amp;\"/><!-- <" + std::string(2000, 'n') + "> --><![CDATA[<" +
            std::string(2000, 'n') + ">]]>"),
       L""},
  };
}

TEST(SettingsTextTest, OneVerdictWithItsReason) {
  const TempFile file;
  for (const TextCase& c : Cases()) {
    file.Write(c.bytes);
    XmlDocument document;
    const bool loaded = document.Load(file.Native());
    if (c.refusal.empty()) {
      EXPECT_TRUE(loaded) << c.label << ": "
                          << std::string(document.LoadError().reason.begin(),
                                         document.LoadError().reason.end());
      EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), c.dial) << c.label;
    } else {
      EXPECT_FALSE(loaded) << c.label;
      EXPECT_EQ(document.LoadFault(), XmlLoadFault::NOT_WELL_FORMED) << c.label;
      const XmlLoadError error = document.LoadError();
      EXPECT_NE(error.reason.find(c.refusal), std::wstring::npos)
          << c.label << ": " << std::string(error.reason.begin(), error.reason.end());
      EXPECT_GE(error.line, 1) << c.label;
    }
  }
}

// A document type declaration is refused as such, before an engine reads it.
TEST(SettingsTextTest, DocumentTypeIsRefusedBeforeTheEngine) {
  std::vector<char> bytes;
  const std::string text = "<!DOCTYPE skin [<!ENTITY a 'b'>]>" + Skin("<x>&a;</x>");
  bytes.assign(text.begin(), text.end());
  EXPECT_EQ(xml::CheckSettingsText(bytes).fault, XmlLoadFault::DOCUMENT_TYPE);
  const std::string commented = "<!-- <!DOCTYPE skin> -->" + Skin();
  bytes.assign(commented.begin(), commented.end());
  EXPECT_EQ(xml::CheckSettingsText(bytes).fault, XmlLoadFault::NONE);
}

// Where a refusal points: the line and column of what passed the bound.
TEST(SettingsTextTest, RefusalsSayWhere) {
  std::vector<char> bytes;
  const std::string text =
      "<skin>\n  <dial>\n    <" + std::string(1200, 'n') + "/>\n</dial></skin>";
  bytes.assign(text.begin(), text.end());
  const xml::SettingsText result = xml::CheckSettingsText(bytes);
  EXPECT_EQ(result.error.line, 3);
  EXPECT_EQ(result.error.column, 6);
}

}  // namespace
