// Which MSXML class the reader takes and how it sets it up, with class creation replaced so
// that a test decides which classes are registered.

#include "xml/XmlDocument.h"
#include "xml/win32/EngineFactory.h"

#include "../XmlTestFiles.h"

#include <windows.h>
#include <comdef.h>
#include <msxml2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Ties a class id to the number the tests use for it in Registry::present, in Registry::tried and
// in the expected EngineVersion. Number 0 is the version-independent class.
struct KnownClass {
  CLSID clsid;
  std::int32_t version;
};

// The classes as the registry knows them, not in the reader's order.
const KnownClass KNOWN_CLASSES[] = {
    {{0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}}, 0},
    {{0xF5078F1B, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}}, 26},
    {{0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}}, 30},
    {{0x88D969C0, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 40},
    {{0x88D969E5, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 50},
    {{0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 60},
};
// The search result is used without a check for the end of the table, so version must be one of
// those listed in KNOWN_CLASSES.
const CLSID& ClassOf(std::int32_t version) {
  return std::find_if(std::begin(KNOWN_CLASSES), std::end(KNOWN_CLASSES),
                      [&](const KnownClass& known) { return known.version == version; })
      ->clsid;
}

const IID DOCUMENT2_IID = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// IUnknown 3 + IDispatch 4 + IXMLDOMNode 36 + IXMLDOMDocument 33 + namespaces, schemas (get,
// putref) and validate before it.
constexpr std::size_t SET_PROPERTY_SLOT = 80;
// The number of entries Record copies, indexes 0 to 85. The copy has to reach at least slot 81,
// getProperty, which follows setProperty and is the interface's last.
constexpr std::size_t DOCUMENT2_SLOTS = 86;
using SetPropertyMethod = HRESULT(WINAPI*)(IXMLDOMDocument2*, BSTR, VARIANT);

// What one test's stand-in registry holds and saw.
struct Registry {
  // Versions whose creation succeeds; a class left out is answered with REGDB_E_CLASSNOTREG.
  std::vector<std::int32_t> present;
  // Versions asked for, in order, with the refused ones included.
  std::vector<std::int32_t> tried;
  std::vector<std::wstring> properties;  // "name=value", in the order set
  std::wstring failingProperty;          // setProperty of this name fails with E_ACCESSDENIED
};
// Global because StandInCreate and RecordingSetProperty are called through plain function pointers
// and have no other way to reach the running test's data.
Registry registry;

SetPropertyMethod originalSetProperty = nullptr;
// Static storage, because a patched document goes on calling through this table after Record has
// returned. It holds one engine's table at a time and is filled again when an object with another
// table arrives.
std::array<void*, DOCUMENT2_SLOTS> patchedTable;

// Writes the entry down before deciding whether to refuse, so a refused call shows up in
// properties as well. A BSTR value gives "SelectionLanguage=XPath" and a VT_BOOL one
// "AllowXsltScript=false"; a value of another type leaves nothing after the equals sign.
HRESULT WINAPI RecordingSetProperty(IXMLDOMDocument2* self, BSTR name, VARIANT value) {
  std::wstring entry = std::wstring(name) + L"=";
  if (value.vt == VT_BSTR) entry += value.bstrVal;
  if (value.vt == VT_BOOL) entry += value.boolVal == VARIANT_TRUE ? L"true" : L"false";
  registry.properties.push_back(entry);
  if (registry.failingProperty == name) return E_ACCESSDENIED;
  return originalSetProperty(self, name, value);
}

// A real engine document, its setProperty recorded: the object's table is swapped for a copy
// that differs in that one slot.
void Record(IUnknown* object) {
  IXMLDOMDocument2* document = nullptr;
  // ASSERT_EQ needs a function returning void, and on failure it leaves only Record: StandInCreate
  // carries on with the unpatched object.
  ASSERT_EQ(object->QueryInterface(DOCUMENT2_IID, reinterpret_cast<void**>(&document)), S_OK);
  void** table = *reinterpret_cast<void***>(document);
  // An object that already uses the copy must be left alone: taking slot 80 from it would make
  // originalSetProperty point to RecordingSetProperty, which would then call itself without end.
  if (table != patchedTable.data()) {
    std::copy(table, table + DOCUMENT2_SLOTS, patchedTable.begin());
    originalSetProperty = reinterpret_cast<SetPropertyMethod>(table[SET_PROPERTY_SLOT]);
    patchedTable[SET_PROPERTY_SLOT] = reinterpret_cast<void*>(&RecordingSetProperty);
    *reinterpret_cast<void***>(document) = patchedTable.data();
  }
  document->Release();
}

// Has the signature of CoCreateInstance so that it can take its place in
// xml::CreateEngineInstance. A class outside KNOWN_CLASSES is refused without being noted in
// tried.
HRESULT WINAPI StandInCreate(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                             LPVOID* out) {
  *out = nullptr;
  const auto known = std::find_if(std::begin(KNOWN_CLASSES), std::end(KNOWN_CLASSES),
                                  [&](const KnownClass& k) { return IsEqualCLSID(k.clsid, clsid); });
  if (known == std::end(KNOWN_CLASSES)) return REGDB_E_CLASSNOTREG;
  registry.tried.push_back(known->version);
  if (std::count(registry.present.begin(), registry.present.end(), known->version) == 0) {
    return REGDB_E_CLASSNOTREG;
  }
  // wine may lack the 4.0 and 5.0 classes; its 3.0 engine stands in for them.
  IUnknown* object = nullptr;
  // Asks for IUnknown first so that Record can patch the object before the reader gets the
  // interface it wanted.
  HRESULT hr = CoCreateInstance(clsid, outer, context, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) {
    hr = CoCreateInstance(ClassOf(30), outer, context, IID_IUnknown, reinterpret_cast<void**>(&object));
  }
  if (FAILED(hr)) return hr;
  Record(object);
  // The reader's pointer holds its own reference, so the one from creation is dropped next; if the
  // interface is refused, that drop frees the object.
  hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

class EngineChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry = Registry{};
    xml::CreateEngineInstance = StandInCreate;
  }
  void TearDown() override { xml::CreateEngineInstance = CoCreateInstance; }

  static bool Has(const std::wstring& property) {
    return std::count(registry.properties.begin(), registry.properties.end(), property) != 0;
  }
};

TEST_F(EngineChoiceTest, SixIsTakenFirstAndSetUpSafely) {
  registry.present = {0, 26, 30, 40, 50, 60};
  XmlDocument document;
  ASSERT_TRUE(document.Load(xmltest::Fixture("good.xml")));
  EXPECT_EQ(document.EngineVersion(), 60);
  EXPECT_EQ(registry.tried, (std::vector<std::int32_t>{60}));
  EXPECT_EQ(registry.properties,
            (std::vector<std::wstring>{L"SelectionLanguage=XPath", L"AllowXsltScript=false",
                                       L"AllowDocumentFunction=false"}));
  EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), L"dial.png");
}

// Version 50 is absent from tried because the search ends at the first class that can be created,
// and 30 is asked for before 50 and 40.
TEST_F(EngineChoiceTest, ThreeComesBeforeFourAndGetsNoNewParser) {
  registry.present = {30, 40};
  XmlDocument document;
  ASSERT_TRUE(document.Load(xmltest::Fixture("good.xml")));
  EXPECT_EQ(document.EngineVersion(), 30);
  EXPECT_EQ(registry.tried, (std::vector<std::int32_t>{60, 30}));
  EXPECT_FALSE(Has(L"NewParser=true"));
}

// The number reported belongs to the class asked for, so 40 is expected even where StandInCreate
// had to fall back on the 3.0 engine.
TEST_F(EngineChoiceTest, FourAloneGetsTheNewParser) {
  registry.present = {40};
  XmlDocument document;
  ASSERT_TRUE(document.Load(xmltest::Fixture("good.xml")));
  EXPECT_EQ(document.EngineVersion(), 40);
  EXPECT_EQ(registry.tried, (std::vector<std::int32_t>{60, 30, 50, 40}));
  EXPECT_EQ(registry.properties,
            (std::vector<std::wstring>{L"SelectionLanguage=XPath", L"NewParser=true",
                                       L"AllowXsltScript=false", L"AllowDocumentFunction=false"}));
}

TEST_F(EngineChoiceTest, VersionIndependentClassIsTheLastResort) {
  registry.present = {0};
  XmlDocument document;
  ASSERT_TRUE(document.Load(xmltest::Fixture("good.xml")));
  EXPECT_EQ(document.EngineVersion(), 0);
  EXPECT_EQ(registry.tried, (std::vector<std::int32_t>{60, 30, 50, 40, 26, 0}));
  EXPECT_EQ(document.SelectNode(L"/skin/dial/centerX").ReadInt(), 120);
}

// The first load gives the document a version, a path and a root element, so the checks after the
// failed load show that these were dropped and not merely never set.
TEST_F(EngineChoiceTest, NoClassMeansNoLoad) {
  XmlDocument document;
  registry.present = {60};
  ASSERT_TRUE(document.Load(xmltest::Fixture("good.xml")));
  registry.present = {};
  EXPECT_FALSE(document.Load(xmltest::Fixture("good.xml")));
  EXPECT_EQ(document.EngineVersion(), 0);
  EXPECT_TRUE(document.Path().empty());
  EXPECT_TRUE(document.GetDocumentElement().IsEmpty());
}

// With a class present, an empty tried list shows that the missing file is noticed before an
// engine is asked for.
TEST_F(EngineChoiceTest, MissingFileTriesNoClass) {
  registry.present = {60};
  XmlDocument document;
  EXPECT_FALSE(document.Load(xmltest::Fixture("missing.xml")));
  EXPECT_TRUE(registry.tried.empty());
}

TEST_F(EngineChoiceTest, RefusedSetUpCallRaisesOutOfLoad) {
  registry.present = {60};
  XmlDocument document;
  ASSERT_TRUE(document.Load(xmltest::Fixture("latin1.xml")));  // gone once the set-up fails
  registry.failingProperty = L"AllowXsltScript";
  // The first load recorded a full set-up, AllowDocumentFunction=false included, and that entry
  // would make the later check for its absence fail.
  registry.properties.clear();
  try {
    document.Load(xmltest::Fixture("good.xml"));
    FAIL() << "no _com_error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_ACCESSDENIED);
  }
  EXPECT_TRUE(document.Path().empty());
  // The version survives the failure, unlike the path: the class was chosen and created before its
  // set-up was refused.
  EXPECT_EQ(document.EngineVersion(), 60);
  // The calls after the refused one were not made.
  EXPECT_FALSE(Has(L"AllowDocumentFunction=false"));
  EXPECT_TRUE(document.SelectNode(L"/skin/dial/filename").IsEmpty());
  // The next load sets a fresh engine up.
  registry.failingProperty.clear();
  EXPECT_TRUE(document.Load(xmltest::Fixture("good.xml")));
}

}  // namespace
